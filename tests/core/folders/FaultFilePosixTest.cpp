// Cycle and settings files that are no regular file, or that this user may not read.

#include "core/editor/EntryList.h"
#include "core/settings/Settings.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::Lines;
using testing::readBytes;
using testing::runUnprivileged;
using testing::TempDir;
using testing::thrownMessage;
using testing::writeBytes;

// --- mapcycle.txt that is no regular file ---

struct KindCase {
    const char* name;
    // Builds the odd file at path. Link targets are relative, so they resolve inside dir.
    std::function<void(const TempDir& dir, const std::string& path)> make;
    const char* error; // the system's text in both the open and the create error
};

const KindCase kKindCases[] = {
    {"LinkToItself",
     [](const TempDir&, const std::string& path) { stdfs::create_symlink("mapcycle.txt", path); },
     "Too many levels of symbolic links"},
    {"LinkLoop",
     [](const TempDir& dir, const std::string& path) {
         stdfs::create_symlink("other.txt", path);
         // Two links point at each other, a loop of length two.
         stdfs::create_symlink("mapcycle.txt", dir.file("other.txt"));
     },
     "Too many levels of symbolic links"},
    {"LinkToAFifo",
     [](const TempDir& dir, const std::string& path) {
         // Opening a FIFO for reading can wait for a writer, which is why the alarm is set below.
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
         // A socket node that no open call can use.
         ASSERT_EQ(::mknod(path.c_str(), S_IFSOCK | 0644, 0), 0);
     },
     "No such device or address"},
};

TEST(NotARegularFile, IsRefusedWithoutHangingAndStaysAsItWas) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("mapcycle.txt");
        c.make(dir, path);
        // lstat describes the link or node itself, not what it points to, so the later comparison
        // shows that the node was neither replaced nor followed.
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        ::alarm(20); // a hang ends the test instead of the run
        EntryList cycle;
        // A list with two entries and the second current; a failed load must leave both unchanged.
        cycle.appendBatch({"a", "b"});
        cycle.setCurrent(1);
        EXPECT_EQ(thrownMessage([&] { testing::loadCycleFile(cycle, path); }),
                  "Cannot open file \"" + path + "\". " + c.error);
        EXPECT_EQ(cycle.entries(), (Lines{"a", "b"}));
        EXPECT_EQ(cycle.currentIndex(), 1);
        // The save fails with the same system text as the load, but names the create step.
        EXPECT_EQ(thrownMessage([&] { testing::saveCycleFile(cycle, path); }),
                  "Cannot create file \"" + path + "\". " + c.error);
        ::alarm(0);

        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        // The same inode and mode show that the save made no new file in place of the link or
        // node.
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

TEST(FaultFile, AnUnreadableCycleFileLeavesTheListAsItWas) {
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
    // The folder is opened to others, so that only the file's own mode 0 denies the read.
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    writeBytes(path, "de_dust2\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // As root the load runs as another user, since root reads any file.
    std::string result = runUnprivileged([&] {
        EntryList cycle;
        cycle.appendBatch({"a", "b"});
        cycle.setCurrent(1);
        std::string message = thrownMessage([&] { testing::loadCycleFile(cycle, path); });
        // Everything to check is packed into the one string the lambda returns.
        return message + " | " + cycle.text(0) + cycle.text(1) +
               std::to_string(cycle.currentIndex());
    });
    // "ab1" is the two entry texts followed by the current index, all unchanged.
    EXPECT_EQ(result, "Cannot open file \"" + path + "\". Permission denied | ab1");
    // The mode is restored so the test can read the file back and find its content untouched.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(readBytes(path), "de_dust2\r\n");
}

TEST(FaultSettings, SettingsThatCannotBeReadAreAnErrorNamingThemAndAreNotWrittenOver) {
    TempDir dir;
    const std::string settings = dir.file("settings.ini");
    const std::string failure = "Cannot read settings file '" + settings + "': ";
    // A FIFO in place of settings.ini gives the system's read error instead of blocking.
    ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);
    ::alarm(20);
    EXPECT_EQ(thrownMessage([&] { readRememberedFolder(settings); }), failure + "Invalid argument");
    EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(settings, "/srv/cstrike"); }),
              "Unable to write to " + settings);
    ::alarm(0);
    struct stat st {};
    ASSERT_EQ(::lstat(settings.c_str(), &st), 0);
    // The refused write left the FIFO as it was.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    stdfs::remove(settings);
    // The settings path is a link to itself, so every open of it fails.
    stdfs::create_symlink("settings.ini", settings);
    EXPECT_EQ(thrownMessage([&] { readRememberedFolder(settings); }),
              failure + "Too many levels of symbolic links");
    EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(settings, "/srv/cstrike"); }),
              "Unable to write to " + settings);
    EXPECT_TRUE(stdfs::is_symlink(settings));

    stdfs::remove(settings);
    writeBytes(settings, "[SETTINGS]\npath=/srv/cstrike\n");
    ASSERT_EQ(::chmod(settings.c_str(), 0), 0);
    // Mode 0 is denied only to a user other than root, so the read runs unprivileged.
    EXPECT_EQ(
        runUnprivileged([&] { return thrownMessage([&] { readRememberedFolder(settings); }); }),
        failure + "Permission denied");
}

} // namespace
} // namespace rotaplan
