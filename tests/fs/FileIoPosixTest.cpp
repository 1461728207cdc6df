// replaceFile and readWholeFile with what only POSIX has: permission bits, links, forked
// processes, users that may not read.

#include "fs/AccessError.h"
#include "fs/FileIo.h"
#include "tests/fs/ReplaceFileFixture.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::folderNames;
using testing::readBytes;
using testing::ReplaceFileTest;
using testing::runUnprivileged;
using testing::ScriptedWriter;
using testing::TempDir;
using testing::thrownMessage;
using testing::writeBytes;

// Permission and special bits of path, or 0 when stat fails.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// umask can only be read by setting it, so it is set to 0 and the old mask is restored at once.
mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST_F(ReplaceFileTest, CreatesAMissingFileWithTheUsualPermissions) {
    stdfs::remove(path);
    fs::replaceFile(path, "a\r\n");
    EXPECT_EQ(readBytes(path), "a\r\n");
    // A new file gets 0666 less the umask, for example 0644 under umask 022.
    EXPECT_EQ(modeOf(path), 0666 & ~currentUmask());
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

// A folder that holds an open file can be neither removed nor moved on Windows.
TEST_F(ReplaceFileTest, AFolderThatVanishesDuringTheSaveLeavesNothingBehind) {
    ScriptedWriter writer;
    // The writer removes the whole folder, then writes into the already opened file, so the save
    // loses its folder mid-write.
    writer.onWrite = [&](int fd, const char* data, std::size_t size) -> long {
        stdfs::remove_all(folder);
        return static_cast<long>(::write(fd, data, size));
    };
    EXPECT_EQ(thrownMessage([&] { fs::replaceFile(path, "new\r\n", writer); }),
              "Cannot create file \"" + path + "\". No such file or directory");
    // Neither the folder nor any stray file in dir is left.
    EXPECT_FALSE(stdfs::exists(folder));
    EXPECT_EQ(folderNames(dir.str()), std::vector<std::string>{});
}

TEST_F(ReplaceFileTest, AFolderMovedAwayDuringTheSaveKeepsNoTemporaryFile) {
    const std::string moved = dir.file("moved");
    ScriptedWriter writer;
    writer.onWrite = [&](int fd, const char* data, std::size_t size) -> long {
        stdfs::rename(folder, moved);
        return static_cast<long>(::write(fd, data, size));
    };
    // Either outcome is allowed, so an AccessError is ignored and only the moved folder's contents
    // are checked.
    try {
        fs::replaceFile(path, "new\r\n", writer);
    } catch (const AccessError&) {
    }
    // Whether the save lands in the moved folder or fails, nothing but mapcycle.txt is there.
    EXPECT_EQ(folderNames(moved), std::vector<std::string>{"mapcycle.txt"});
    std::string content = readBytes(moved + "/mapcycle.txt");
    EXPECT_TRUE(content == oldContent || content == "new\r\n") << content;
}

TEST_F(ReplaceFileTest, SavesCutShortInForkedProcessesNeverReachTheFile) {
    // Each child dies in the middle of its write and leaves its unfinished file beside, which the
    // next save removes. Children forked from one parent must still pick names of their own.
    fs::replaceFile(path, oldContent);
    for (int child = 0; child < 24; ++child) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ScriptedWriter dying;
            dying.onWrite = [](int fd, const char* data, std::size_t size) -> long {
                (void)!::write(fd, data, size / 2);
                ::_exit(0);
            };
            fs::replaceFile(path, "the new content, never finished\r\n", dying);
            ::_exit(1);
        }
        ::waitpid(pid, nullptr, 0);
        // After every child the file still holds oldContent.
        ASSERT_EQ(readBytes(path), oldContent) << "child " << child;
    }
    // After 24 cut-short saves, only one leftover sits beside mapcycle.txt.
    EXPECT_EQ(folderNames(folder).size(), 2u);
    // A save that completes clears that last leftover.
    fs::replaceFile(path, "new\r\n");
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

TEST_F(ReplaceFileTest, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
    const std::string real = dir.file("real");
    stdfs::create_directory(real);
    writeBytes(real + "/cycle.txt", oldContent);
    stdfs::remove(path);
    stdfs::create_symlink("../real/cycle.txt", path);         // relative
    stdfs::create_symlink(path, folder + "/second_link.txt"); // a link to the link

    // The save follows both links down to real/cycle.txt.
    fs::replaceFile(folder + "/second_link.txt", "new\r\n");
    EXPECT_TRUE(stdfs::is_symlink(path));
    EXPECT_TRUE(stdfs::is_symlink(folder + "/second_link.txt"));
    // The link keeps its relative text, so it was not rewritten.
    EXPECT_EQ(stdfs::read_symlink(path), "../real/cycle.txt");
    EXPECT_EQ(readBytes(real + "/cycle.txt"), "new\r\n");
    // real holds only the new cycle.txt, with no temporary file beside it.
    EXPECT_EQ(folderNames(real), std::vector<std::string>{"cycle.txt"});
    EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"mapcycle.txt", "second_link.txt"}));
}

TEST_F(ReplaceFileTest, ADanglingLinkGetsTheFileItNames) {
    stdfs::remove(path);
    // The relative target.txt does not exist yet and resolves inside folder.
    stdfs::create_symlink("target.txt", path);
    fs::replaceFile(path, "a\r\n");
    EXPECT_TRUE(stdfs::is_symlink(path));
    EXPECT_EQ(readBytes(folder + "/target.txt"), "a\r\n");
}

TEST_F(ReplaceFileTest, PermissionBitsAreKept) {
    // Modes with and without group, other and execute bits, each set before a save and read back
    // after it.
    for (mode_t mode : {0600u, 0640u, 0664u, 0755u, 0604u}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        fs::replaceFile(path, "new\r\n");
        EXPECT_EQ(modeOf(path), mode);
    }
}

TEST_F(ReplaceFileTest, InAFolderWhereNoFileCanBeMadeTheFileIsWrittenInPlace) {
    // dir must be searchable for the unprivileged user to reach folder and path.
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // 0555 lets no one create files in folder, while 0666 on path lets the unprivileged user write
    // the file itself.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    // runUnprivileged returns the lambda's result, or throw: and the message when it throws, as
    // the checks below show.
    std::string result = runUnprivileged([&] {
        fs::replaceFile(path, "in place\r\n");
        return std::string("ok");
    });
    EXPECT_EQ(result, "ok");
    EXPECT_EQ(readBytes(path), "in place\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The same inode shows the file was rewritten in place rather than replaced by a new one.
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});

    // A shorter content cuts the file to its length.
    result = runUnprivileged([&] {
        fs::replaceFile(path, "x\r\n");
        return std::string("ok");
    });
    EXPECT_EQ(result, "ok");
    EXPECT_EQ(readBytes(path), "x\r\n");

    // A content that fails part-way puts the old bytes back.
    result = runUnprivileged([&] {
        // The piece is longer than the old x followed by CR LF, yet after the throw the file holds
        // exactly the old bytes again.
        fs::replaceFile(path, [](const fs::PutPiece& put) -> bool {
            put("a longer content than before");
            throw std::runtime_error("gone");
        });
        return std::string("ok");
    });
    EXPECT_EQ(result, "throw: gone");
    EXPECT_EQ(readBytes(path), "x\r\n");
}

TEST_F(ReplaceFileTest, InAFolderWhereNoFileCanBeMadeAMissingFileGivesTheCreateError) {
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    stdfs::remove(path);
    // With no file and no right to create one, nothing can be written in place, so the create
    // error is reported.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    std::string result = runUnprivileged([&] {
        fs::replaceFile(path, "a\r\n");
        return std::string("ok");
    });
    EXPECT_EQ(result, "throw: Cannot create file \"" + path + "\". Permission denied");
    EXPECT_FALSE(stdfs::exists(path));
}

TEST_F(ReplaceFileTest, AReadOnlyFileIsNotReplaced) {
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    // 0444 denies write to all. Though folder is world-writable, the save refuses to put a new
    // file in place of a read-only one.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::string result = runUnprivileged([&] {
        fs::replaceFile(path, "new\r\n");
        return std::string("ok");
    });
    EXPECT_EQ(result, "throw: Cannot create file \"" + path + "\". Permission denied");
    EXPECT_EQ(readBytes(path), oldContent);
    EXPECT_EQ(modeOf(path), 0444u);
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

TEST(ReadWholeFile, AnUnreadableFileGivesTheOpenError) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    writeBytes(dir.file("f"), "secret");
    // 0200 grants read to no one, so opening for reading is denied to a user without privileges.
    ASSERT_EQ(::chmod(dir.file("f").c_str(), 0200), 0);
    std::string result = runUnprivileged([&] { return fs::readWholeFile(dir.file("f")); });
    EXPECT_EQ(result, "throw: Cannot open file \"" + dir.file("f") + "\". Permission denied");
}

} // namespace
} // namespace rotaplan
