/*
 * Tests Collation, which orders names by a sort key and breaks ties by the names' own bytes. The
 * default key folds ASCII letters to lower case and compares unsigned bytes. An injected function
 * can supply the key instead. userLocale and forLocale fall back to the default order in the C
 * locale or when a locale cannot be loaded.
 */
#include "core/text/Collation.h"
#include "core/editor/EntryList.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/ProcessHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

using Lines = std::vector<std::string>;
using testing::ScopedEnv;
using testing::sortedBy;

TEST(Collation, TheDefaultIsCaseInsensitiveByteOrderWithTiesByBytes) {
    Collation c;
    EXPECT_EQ(c.key("ARENA2_Big"), "arena2_big");
    EXPECT_EQ(c.key("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9"); // only ASCII letters fold
    // A and a share the key a, so bytes settle the tie and A, 0x41, precedes a, 0x61. 10 and
    // _under lead because digits and _ sit below lowercase letters.
    EXPECT_EQ(sortedBy(c, {"b", "Zeta", "alpha", "_under", "Beta", "10", "a", "A", "beta"}),
              (Lines{"10", "_under", "A", "a", "alpha", "b", "Beta", "beta", "Zeta"}));
}

TEST(Collation, HighBytesSortAfterAsciiAsUnsignedBytes) {
    EXPECT_EQ(sortedBy(Collation(), {"\xE9t\xE9", "zebra", "\x01", "Apple"}),
              (Lines{"\x01", "Apple", "zebra", "\xE9t\xE9"}));
}

TEST(Collation, LessComparesKeysFirstThenNames) {
    EXPECT_TRUE(Collation::less("a", "z", "b", "a"));
    EXPECT_FALSE(Collation::less("b", "a", "a", "z"));
    EXPECT_TRUE(Collation::less("a", "A", "a", "a"));
    EXPECT_FALSE(Collation::less("a", "a", "a", "a"));
}

TEST(Collation, AnInjectedKeyFunctionDecidesTheOrder) {
    // Reverse alphabetical order, as some other locale might give it.
    Collation reversed([](std::string_view name) {
        std::string key = fs::lowerAscii(name);
        for (char& ch : key)
            ch = static_cast<char>(255 - static_cast<unsigned char>(ch));
        // Inverted bytes reverse the order, and the trailing 0xff puts b after ba: their keys
        // first differ at 0xff, which is above every inverted letter.
        return key + '\xff';
    });
    EXPECT_EQ(sortedBy(reversed, {"b", "C", "a", "B"}), (Lines{"C", "B", "b", "a"}));
}

TEST(Collation, TheUserLocaleInTheCLocaleIsTheDefaultOrder) {
    ScopedEnv all("LC_ALL", "C");
    Lines names = {"b", "_x", "A", "a", "Zz", "\xE9"};
    EXPECT_EQ(sortedBy(Collation::userLocale(), names), sortedBy(Collation(), names));
}

TEST(Collation, ALocaleThatCannotBeLoadedFallsBackToTheDefaultOrder) {
    // LC_ALL is unset so that LC_COLLATE decides the collation.
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv collate("LC_COLLATE", "xx_NOWHERE.UTF-8");
    Lines names = {"b", "_x", "A", "a", "Zz"};
    EXPECT_EQ(sortedBy(Collation::userLocale(), names), sortedBy(Collation(), names));
    EXPECT_EQ(sortedBy(Collation::forLocale("POSIX"), names), sortedBy(Collation(), names));
    EXPECT_EQ(sortedBy(Collation::forLocale(""), names), sortedBy(Collation(), names));
}

} // namespace
} // namespace rotaplan
