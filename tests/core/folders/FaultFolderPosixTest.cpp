// Hostile maps folders: the scan lists what it should and never crashes.

#include "core/editor/EntryList.h"
#include "core/editor/MapCatalog.h"
#include "core/folders/LocalGameFolder.h"
#include "core/text/Collation.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::runUnprivileged;
using testing::TempDir;
using Lines = std::vector<std::string>;

Lines sortedBytes(Lines names) {
    std::sort(names.begin(), names.end());
    return names;
}

class FaultFolderTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string maps = dir.file("maps");

    void SetUp() override { stdfs::create_directory(maps); }

    void makeFile(const std::string& name) {
        int fd = ::open((maps + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << "cannot make " << name;
        ::close(fd);
    }

    // The map names a rescan lists, in byte order; the list itself must be in its own order.
    Lines scan(const std::string& mask = "*.bsp", Collation collation = {}) {
        EntryList list(ListStyle{true, true}, collation);
        MapCatalog catalog(list);
        catalog.rescan(listLocalFolder(maps + "/", mask));
        if (list.count() > 0) {
            EXPECT_TRUE(list.isSelected(0));
            EXPECT_TRUE(std::is_sorted(list.entries().begin(), list.entries().end(),
                                       [&](const std::string& a, const std::string& b) {
                                           return Collation::less(collation.key(a), a,
                                                                  collation.key(b), b);
                                       }));
        }
        return sortedBytes(list.entries());
    }
};

TEST_F(FaultFolderTest, AHundredThousandEntries) {
    Lines expected;
    for (int i = 0; i < 100000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "map_%06d", i);
        bool isMap = i % 10 != 0;
        makeFile(std::string(name) + (isMap ? ".bsp" : ".txt"));
        if (isMap)
            expected.push_back(name);
    }
    EXPECT_EQ(scan(), expected);
}

// Every byte but NUL and '/' in names, so also names that are not valid UTF-8, listed under the
// byte order and under a UTF-8 locale whose collation cannot decode them. Names with CR or LF
// are left out: mapcycle.txt could not hold them as one line.
TEST_F(FaultFolderTest, NamesWithEveryByteAreListedAsTheyAre) {
    Lines expected;
    auto add = [&](const std::string& mapName) {
        makeFile(mapName + ".bsp");
        expected.push_back(mapName);
    };
    std::string low, high;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/')
            continue;
        std::string one(1, static_cast<char>(byte));
        if (byte == '\r' || byte == '\n') {
            makeFile("x" + one + ".bsp");
            continue;
        }
        add("x" + one);
        (byte < 128 ? low : high) += one;
    }
    add(low);
    add(high);
    add("\xC3\x28 \xE2\x82 \xF0\x28\x8C\xBC \xED\xA0\x80 \xC0\xAF"); // broken and overlong UTF-8
    add("d\xC3\xA9j\xC3\xA0 vu \xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0"); // valid UTF-8
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(scan("*.bsp", Collation::forLocale(locale)), sortedBytes(expected));
    }
}

TEST_F(FaultFolderTest, LongAndShortNames) {
    makeFile(std::string(251, 'L') + ".bsp"); // 255 bytes, the longest name there is
    makeFile(".bsp");
    EXPECT_EQ(scan(), (Lines{"", std::string(251, 'L')}));

    // Under a mask that takes them, names of four bytes or fewer give empty entries.
    for (const char* name : {"a", "ab", "abc", "abcd", "abcde"})
        makeFile(name);
    EXPECT_EQ(scan("*"), (Lines{"", "", "", "", "", std::string(251, 'L'), "a"}));
}

TEST_F(FaultFolderTest, LinksToNothingAndLinkLoopsAreListedLikeFiles) {
    stdfs::create_symlink("missing.bsp", maps + "/dangling.bsp");
    stdfs::create_symlink("loop.bsp", maps + "/loop.bsp");
    stdfs::create_symlink("ping.bsp", maps + "/pong.bsp");
    stdfs::create_symlink("pong.bsp", maps + "/ping.bsp");
    stdfs::create_symlink("/", maps + "/root.bsp");
    EXPECT_EQ(scan(), (Lines{"dangling", "loop", "ping", "pong", "root"}));
}

TEST_F(FaultFolderTest, FoldersThatCannotBeRead) {
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    makeFile("readable.bsp");
    stdfs::create_directory(maps + "/locked.bsp");
    ASSERT_EQ(::chmod((maps + "/locked.bsp").c_str(), 0), 0);
    auto scanUnprivileged = [&] {
        return runUnprivileged([&] {
            std::string names;
            for (const auto& name : scan())
                names += name + ";";
            return names;
        });
    };
    // A sub-folder that cannot be read is an entry like any other.
    EXPECT_EQ(scanUnprivileged(), "locked;readable;");

    // A maps folder that cannot be read lists nothing, and says nothing.
    ASSERT_EQ(::chmod(maps.c_str(), 0), 0);
    EXPECT_EQ(scanUnprivileged(), "");
    ASSERT_EQ(::chmod(maps.c_str(), 0311), 0); // enterable, not listable
    EXPECT_EQ(scanUnprivileged(), "");
}

TEST_F(FaultFolderTest, AMapsFolderThatIsAFileOrMissingListsNothing) {
    stdfs::remove(maps);
    EXPECT_EQ(scan(), Lines{});
    testing::writeBytes(maps, "not a folder");
    EXPECT_EQ(scan(), Lines{});
}

} // namespace
} // namespace rotaplan
