// Hostile mapcycle.txt and settings.ini files: nothing crashes, hangs or is lost.

#include "core/editor/EntryList.h"
#include "core/rotation/CycleFile.h"
#include "core/settings/Settings.h"
#include "fs/AccessError.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::Lines;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

using namespace std::string_literals;

using testing::thrownMessage;

// A seeded mt19937 gives the same bytes on every run. With lowest set to 1 the bytes contain no
// NUL.
std::string randomBytes(std::size_t size, unsigned seed, unsigned char lowest = 0) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(lowest, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    return bytes;
}

// --- mapcycle.txt with hostile content ---

struct ContentCase {
    const char* name;
    std::function<std::string()> bytes;
    // With -1 the count is not checked; only the bytes of the lines are compared.
    long long entries; // -1: not counted here
};

// Sizes use shifts: 1 << 20 is 1,048,576 bytes and 50 << 20 is one line of 52,428,800 bytes. The
// counts expect each CR and each LF to end one line, even the LF followed by a CR in AllLfCr,
// which gives 2^19 + 2^19 entries. NotUtf8 holds two CRLF lines and a last line with no break.
const ContentCase kContentCases[] = {
    {"Empty", [] { return ""s; }, 0},
    {"Binary", [] { return randomBytes(1 << 20, 1); }, -1},
    {"BinaryWithoutNul", [] { return randomBytes(1 << 20, 2, 1); }, -1},
    {"OneLineOf50MB", [] { return std::string(50 << 20, 'm'); }, 1},
    {"AllNul", [] { return std::string(1 << 20, '\0'); }, 0},
    {"AllCr", [] { return std::string(1 << 20, '\r'); }, 1 << 20},
    {"AllLfCr", [] { return std::string(1 << 19, '\n') + std::string(1 << 19, '\r'); }, 1 << 20},
    {"NotUtf8", [] { return "\xFF\xFE\x80 a\r\n\xC0\xAF\r\n\xED\xA0\x80"s; }, 3},
};

// Every byte before the first NUL comes back but the line breaks; a save and a load give the
// same entries; nothing has CR, LF or NUL.
TEST(HostileContent, LoadsSavesAndLoadsTheSameEntries) {
    for (const ContentCase& c : kContentCases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bytes();
        TempDir dir;
        const std::string path = dir.file("mapcycle.txt");
        writeBytes(path, bytes);

        EntryList cycle;
        testing::loadCycleFile(cycle, path);
        if (c.entries >= 0) {
            EXPECT_EQ(cycle.count(), c.entries);
        }
        std::string kept, joined;
        // With no NUL, find returns npos and substr takes the whole string.
        for (char byte : bytes.substr(0, bytes.find('\0')))
            if (byte != '\r' && byte != '\n')
                kept.push_back(byte);
        for (const auto& entry : cycle.entries()) {
            // The s suffix makes the set three characters long, NUL included; as a plain C string
            // it would stop before the NUL.
            ASSERT_EQ(entry.find_first_of("\r\n\0"s), std::string::npos);
            joined += entry;
        }
        EXPECT_TRUE(joined == kept) << "the bytes of the lines changed";

        testing::saveCycleFile(cycle, path);
        // A save writes exactly the joined text of the entries, whatever the file held before.
        EXPECT_TRUE(readBytes(path) == joinCycleText(cycle.entries()));
        EntryList again;
        testing::loadCycleFile(again, path);
        EXPECT_TRUE(again.entries() == cycle.entries());
    }
}

// --- settings.ini ---

class FaultSettingsTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string settings = dir.file("settings.ini");
};

TEST_F(FaultSettingsTest, BinarySettingsKeepEveryByteWhenThePathIsAdded) {
    std::string binary = randomBytes(1 << 20, 3);
    // Turning every '[' into '(' means the random bytes can never open a section, so no folder is
    // read from them.
    for (char& c : binary)
        if (c == '[')
            c = '(';
    writeBytes(settings, binary);
    EXPECT_EQ(readRememberedFolder(settings), "");
    writeRememberedFolder(settings, "/srv/cstrike");
    EXPECT_EQ(readRememberedFolder(settings), "/srv/cstrike");
    const std::string after = readBytes(settings);
    // The original bytes come back unchanged as the file's start.
    EXPECT_TRUE(after.compare(0, binary.size(), binary) == 0);
    // The file grows by less than 40 bytes, which is room for one section header and one path
    // line.
    EXPECT_LT(after.size(), binary.size() + 40);
}

TEST_F(FaultSettingsTest, AHugeFileChangesOnlyInThePathValue) {
    std::string before = "[Other]\n";
    for (int i = 0; i < 500000; ++i)
        before += "key" + std::to_string(i) + "=some value of the key " + std::to_string(i) + "\n";
    // head is the offset where the old path value begins: everything before it plus the 16 bytes
    // of "[SETTINGS]\npath=".
    const std::size_t head = before.size() + "[SETTINGS]\npath="s.size();
    // The path key in [Tail] is not the one read or changed.
    before += "[SETTINGS]\npath=/old/cstrike\n[Tail]\npath=/not/this\n";
    writeBytes(settings, before);
    EXPECT_EQ(readRememberedFolder(settings), "/old/cstrike");

    writeRememberedFolder(settings, "/new/cstrike");
    EXPECT_EQ(readRememberedFolder(settings), "/new/cstrike");
    std::string expected = before;
    // Both values are 12 bytes long, so only those bytes differ and the file keeps its size.
    expected.replace(head, "/old/cstrike"s.size(), "/new/cstrike");
    EXPECT_TRUE(readBytes(settings) == expected);
}

TEST_F(FaultSettingsTest, TheSectionAndTheKeyManyTimesChangeOnlyTheFirstThatCounts) {
    std::string before;
    // Each of the 10,000 repeats holds a lower-case section, a key spelled Path, and a duplicate
    // path key.
    for (int i = 0; i < 10000; ++i)
        before += "[settings]\r\nPath=/v" + std::to_string(i) + "\r\npath=/dup\r\n";
    writeBytes(settings, before);
    // The section and the key match in any letter case, and the first of them wins.
    EXPECT_EQ(readRememberedFolder(settings), "/v0");

    writeRememberedFolder(settings, "/new/cstrike");
    EXPECT_EQ(readRememberedFolder(settings), "/new/cstrike");
    std::string expected = before;
    // "[settings]\r\n" is 12 bytes, so the 8 bytes "Path=/v0" at offset 12 become
    // "path=/new/cstrike" and the rest stays the same.
    expected.replace("[settings]\r\n"s.size(), "Path=/v0"s.size(), "path=/new/cstrike");
    EXPECT_TRUE(readBytes(settings) == expected);
}

TEST_F(FaultSettingsTest, MixedLineBreaksKeepEveryLineWhenThePathIsAdded) {
    // The file's first break is a CR, the section's lines end in LF, a blank line follows.
    const std::string before = "x\r[SETTINGS]\nkey=v\n\n[Next]\nother=1\n";
    writeBytes(settings, before);
    writeRememberedFolder(settings, "/srv/cstrike");
    // The new line goes after the section's last key and before the blank line, and it ends in LF
    // like the section's own lines.
    EXPECT_EQ(readBytes(settings), "x\r[SETTINGS]\nkey=v\npath=/srv/cstrike\n\n[Next]\nother=1\n");
}

} // namespace
} // namespace rotaplan
