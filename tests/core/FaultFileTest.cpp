// Hostile mapcycle.txt and settings.ini files: nothing crashes, hangs or is lost.

#include "CoreTestHelpers.h"
#include "CycleFile.h"
#include "EntryList.h"
#include "PlatformError.h"
#include "ProcessHelpers.h"
#include "Settings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::Lines;
using testing::readBytes;
using testing::runUnprivileged;
using testing::TempDir;
using testing::writeBytes;

using namespace std::string_literals;

using testing::thrownMessage;

// The same seed gives the same bytes on every run. Each byte is drawn from lowest to 255
// inclusive, so lowest = 1 keeps NUL out.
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
    // Number of entries expected after loading. It is -1 for the random cases, whose count is not
    // fixed here.
    long long entries; // -1: not counted here
};

// A lone CR counts as a line break, as does LF, and CRLF counts once. So 2^20 CRs give 2^20
// entries, and NotUtf8's three lines give 3 even though two end in CRLF. An all-NUL file gives 0
// entries, since nothing before the first NUL is read.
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

// GoogleTest prints a parameter through this overload, so failures name the case instead of
// dumping megabytes of generated bytes.
void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileContent : public ::testing::TestWithParam<ContentCase> {};

// Every byte before the first NUL comes back but the line breaks; a save and a load give the
// same entries; nothing has CR, LF or NUL.
TEST_P(HostileContent, LoadsSavesAndLoadsTheSameEntries) {
    const ContentCase& c = GetParam();
    const std::string bytes = c.bytes();
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
    writeBytes(path, bytes);

    EntryList cycle;
    loadCycleList(cycle, path);
    if (c.entries >= 0) {
        EXPECT_EQ(cycle.count(), c.entries);
    }
    std::string kept, joined;
    // kept is the input up to the first NUL with every CR and LF removed. The joined entries must
    // equal it, so no other byte may be dropped, added or changed.
    for (char byte : bytes.substr(0, bytes.find('\0')))
        if (byte != '\r' && byte != '\n')
            kept.push_back(byte);
    for (const auto& entry : cycle.entries()) {
        // The s suffix makes a three-character string that includes the NUL. A plain literal would
        // stop at the NUL and search only for CR and LF.
        ASSERT_EQ(entry.find_first_of("\r\n\0"s), std::string::npos);
        joined += entry;
    }
    EXPECT_TRUE(joined == kept) << "the bytes of the lines changed";

    saveCycleList(cycle, path);
    // The saved file must be exactly joinCycleText of the entries, and loading it again must give
    // back the same list.
    EXPECT_TRUE(readBytes(path) == joinCycleText(cycle.entries()));
    EntryList again;
    loadCycleList(again, path);
    EXPECT_TRUE(again.entries() == cycle.entries());
}

INSTANTIATE_TEST_SUITE_P(FaultFile, HostileContent, ::testing::ValuesIn(kContentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- mapcycle.txt that is no regular file ---

struct KindCase {
    const char* name;
    std::function<void(const TempDir& dir, const std::string& path)> make;
    // The same system text is expected after both "Cannot open file" and "Cannot create file".
    const char* error; // the system's text in both the open and the create error
};

const KindCase kKindCases[] = {
    {"LinkToItself",
     [](const TempDir&, const std::string& path) { stdfs::create_symlink("mapcycle.txt", path); },
     "Too many levels of symbolic links"},
    {"LinkLoop",
     [](const TempDir& dir, const std::string& path) {
         // Relative link targets resolve against the link's own folder, so mapcycle.txt and
         // other.txt point at each other.
         stdfs::create_symlink("other.txt", path);
         stdfs::create_symlink("mapcycle.txt", dir.file("other.txt"));
     },
     "Too many levels of symbolic links"},
    {"LinkToAFifo",
     [](const TempDir& dir, const std::string& path) {
         // Opening a FIFO can wait for a writer that never comes. The alarm in the test body
         // bounds that wait.
         ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
         stdfs::create_symlink("fifo", path);
     },
     "Invalid argument"},
    {"LinkToAFolder",
     [](const TempDir& dir, const std::string& path) {
         stdfs::create_directory(dir.file("folder"));
         stdfs::create_symlink("folder", path);
     },
     "Is a directory"},
    {"Socket",
     [](const TempDir&, const std::string& path) {
         // S_IFSOCK creates a socket node that nothing listens on. Opening it fails with the
         // system text expected below.
         ASSERT_EQ(::mknod(path.c_str(), S_IFSOCK | 0644, 0), 0);
     },
     "No such device or address"},
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class NotARegularFile : public ::testing::TestWithParam<KindCase> {};

TEST_P(NotARegularFile, IsRefusedWithoutHangingAndStaysAsItWas) {
    const KindCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
    c.make(dir, path);
    struct stat before {};
    // lstat describes the link or node itself rather than its target, so the later comparison
    // shows the entry itself was left in place.
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);

    ::alarm(20); // a hang ends the test instead of the run
    EntryList cycle;
    // The list gets content and a current index first, so the test can see that a failed load
    // keeps both.
    cycle.appendBatch({"a", "b"});
    cycle.setCurrent(1);
    EXPECT_EQ(thrownMessage([&] { loadCycleList(cycle, path); }),
              "Cannot open file \"" + path + "\". " + c.error);
    EXPECT_EQ(cycle.entries(), (Lines{"a", "b"}));
    EXPECT_EQ(cycle.currentIndex(), 1);
    // Saving must also fail, with the create text, rather than put a regular file where the link
    // or node was.
    EXPECT_EQ(thrownMessage([&] { saveCycleList(cycle, path); }),
              "Cannot create file \"" + path + "\". " + c.error);
    ::alarm(0);

    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    // The same inode and mode mean the entry was neither replaced nor changed in kind.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

INSTANTIATE_TEST_SUITE_P(FaultFile, NotARegularFile, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FaultFile, AnUnreadableCycleFileLeavesTheListAsItWas) {
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
    // Mode 0755 on the temporary folder lets the other user reach the file inside it.
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    writeBytes(path, "de_dust2\r\n");
    // Mode 0 removes every read permission. Only root can still read the file, which is why the
    // load runs unprivileged.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // As root the load runs as another user, since root reads any file.
    std::string result = runUnprivileged([&] {
        EntryList cycle;
        cycle.appendBatch({"a", "b"});
        cycle.setCurrent(1);
        std::string message = thrownMessage([&] { loadCycleList(cycle, path); });
        // The outcome comes back as one string, the error text then the entries and current index,
        // for example "... Permission denied | ab1".
        return message + " | " + cycle.text(0) + cycle.text(1) +
               std::to_string(cycle.currentIndex());
    });
    EXPECT_EQ(result, "Cannot open file \"" + path + "\". Permission denied | ab1");
    // The mode is restored so the bytes can be read back, proving the failed load did not touch
    // the file.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(readBytes(path), "de_dust2\r\n");
}

// --- settings.ini ---

class FaultSettingsTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string settings = dir.file("settings.ini");
};

TEST_F(FaultSettingsTest, BinarySettingsKeepEveryByteWhenThePathIsAdded) {
    std::string binary = randomBytes(1 << 20, 3);
    // With every '[' replaced, the random bytes hold no section header, so no path is found and
    // the read gives "".
    for (char& c : binary)
        if (c == '[')
            c = '(';
    writeBytes(settings, binary);
    EXPECT_EQ(readRememberedFolder(settings), "");
    writeRememberedFolder(settings, "/srv/cstrike");
    EXPECT_EQ(readRememberedFolder(settings), "/srv/cstrike");
    const std::string after = readBytes(settings);
    // The old bytes stay as a prefix, and fewer than 40 bytes are appended: room for a section
    // header and the path line.
    EXPECT_TRUE(after.compare(0, binary.size(), binary) == 0);
    EXPECT_LT(after.size(), binary.size() + 40);
}

TEST_F(FaultSettingsTest, AHugeFileChangesOnlyInThePathValue) {
    std::string before = "[Other]\n";
    for (int i = 0; i < 500000; ++i)
        before += "key" + std::to_string(i) + "=some value of the key " + std::to_string(i) + "\n";
    // head is the offset where /old/cstrike starts, so only that span may change. The path under
    // [Tail] belongs to another section and stays.
    const std::size_t head = before.size() + "[SETTINGS]\npath="s.size();
    before += "[SETTINGS]\npath=/old/cstrike\n[Tail]\npath=/not/this\n";
    writeBytes(settings, before);
    EXPECT_EQ(readRememberedFolder(settings), "/old/cstrike");

    writeRememberedFolder(settings, "/new/cstrike");
    EXPECT_EQ(readRememberedFolder(settings), "/new/cstrike");
    std::string expected = before;
    expected.replace(head, "/old/cstrike"s.size(), "/new/cstrike");
    EXPECT_TRUE(readBytes(settings) == expected);
}

// The section name and key are matched regardless of case ([settings], Path). Of 10000 repeats,
// only the first section's first key counts, which reads as /v0.
TEST_F(FaultSettingsTest, TheSectionAndTheKeyManyTimesChangeOnlyTheFirstThatCounts) {
    std::string before;
    for (int i = 0; i < 10000; ++i)
        before += "[settings]\r\nPath=/v" + std::to_string(i) + "\r\npath=/dup\r\n";
    writeBytes(settings, before);
    EXPECT_EQ(readRememberedFolder(settings), "/v0");

    writeRememberedFolder(settings, "/new/cstrike");
    EXPECT_EQ(readRememberedFolder(settings), "/new/cstrike");
    std::string expected = before;
    // Only "Path=/v0" in the first section is rewritten, as lower-case "path=/new/cstrike". The
    // /dup lines and every later section keep their bytes.
    expected.replace("[settings]\r\n"s.size(), "Path=/v0"s.size(), "path=/new/cstrike");
    EXPECT_TRUE(readBytes(settings) == expected);
}

TEST_F(FaultSettingsTest, MixedLineBreaksKeepEveryLineWhenThePathIsAdded) {
    // The file's first break is a CR, the section's lines end in LF, a blank line follows.
    const std::string before = "x\r[SETTINGS]\nkey=v\n\n[Next]\nother=1\n";
    writeBytes(settings, before);
    writeRememberedFolder(settings, "/srv/cstrike");
    // The new key goes after the section's last non-blank line and uses that line's LF, not the CR
    // of the file's first line. The blank line stays before [Next].
    EXPECT_EQ(readBytes(settings), "x\r[SETTINGS]\nkey=v\npath=/srv/cstrike\n\n[Next]\nother=1\n");
}

TEST_F(FaultSettingsTest, SettingsThatAreNoRegularFileReadEmptyAndAreNotWrittenOver) {
    // A FIFO where the settings file should be. The read must give "" without waiting for a
    // writer.
    ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);
    ::alarm(20);
    EXPECT_EQ(readRememberedFolder(settings), "");
    EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(settings, "/srv/cstrike"); }),
              "Unable to write to " + settings);
    ::alarm(0);
    struct stat st {};
    ASSERT_EQ(::lstat(settings.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    stdfs::remove(settings);
    // A link pointing at its own name. Both reading and writing must leave it as a link.
    stdfs::create_symlink("settings.ini", settings);
    EXPECT_EQ(readRememberedFolder(settings), "");
    EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(settings, "/srv/cstrike"); }),
              "Unable to write to " + settings);
    EXPECT_TRUE(stdfs::is_symlink(settings));
}

} // namespace
} // namespace rotaplan
