/*
 * Tests fs::replaceFile and fs::readWholeFile, mostly against the ReplaceFileTest folder that
 * holds an old mapcycle.txt. Several cases run replaceFile through a ScriptedWriter whose write
 * and sync hooks cut writes short, interrupt them or fail them. Each case then checks one of two
 * outcomes: the new bytes landed whole, or the old content survived unchanged. Either way the
 * folder must end up holding only mapcycle.txt. Other cases cover content given in pieces through
 * PutPiece, a missing folder, and a path with an embedded NUL.
 */
#include "fs/FileIo.h"
#include "fs/AccessError.h"
#include "fs/FileSystem.h"
#include "tests/fs/ReplaceFileFixture.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/SystemErrors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::folderNames;
using testing::kNoSuchFolder;
using testing::readBytes;
using testing::ReplaceFileTest;
using testing::ScriptedWriter;
using testing::TempDir;
using testing::thrownMessage;
using testing::writeBytes;

TEST_F(ReplaceFileTest, ReplacesTheContentAndLeavesNothingBeside) {
    fs::replaceFile(path, "new\r\n");
    EXPECT_EQ(readBytes(path), "new\r\n");
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

TEST_F(ReplaceFileTest, WritesEverythingWhenTheSystemTakesItInPieces) {
    ScriptedWriter writer;
    int interrupted = 0;
    // The first call writes normally and the second fails with EINTR. Every other call writes at
    // most 3 bytes, so the 20-byte content needs 7 real writes plus the interrupted one, which is
    // why the test expects more than 7 writes.
    writer.onWrite = [&](int fd, const char* data, std::size_t size) -> long {
        if (interrupted++ == 1) {
            errno = EINTR;
            return -1;
        }
        return static_cast<long>(::write(fd, data, std::min<std::size_t>(size, 3)));
    };
    std::string content = "abcdefghij\r\nklmnop\r\n";
    fs::replaceFile(path, content, writer);
    EXPECT_EQ(readBytes(path), content);
    EXPECT_GT(writer.writes, 7);
    // However many writes it takes, the file is synced exactly once.
    EXPECT_EQ(writer.syncs, 1);
}

TEST_F(ReplaceFileTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
#ifdef EDQUOT
    // EDQUOT is only tried where the platform defines it.
    const int failures[] = {ENOSPC, EDQUOT, EIO};
#else
    const int failures[] = {ENOSPC, EIO}; // Windows has no disk quota error
#endif
    for (int error : failures) {
        ScriptedWriter writer;
        writer.onWrite = [&](int fd, const char* data, std::size_t size) -> long {
            // ScriptedWriter counts the call before running the hook, so writes is 1 on the first
            // call: only that call lets 4 bytes through, and every later one fails with the chosen
            // errno.
            if (writer.writes == 1) // a first part gets through, then the disk is full
                return static_cast<long>(::write(fd, data, std::min<std::size_t>(size, 4)));
            errno = error;
            return -1;
        };
        EXPECT_EQ(thrownMessage([&] { fs::replaceFile(path, "new content\r\n", writer); }),
                  "Stream write error");
        EXPECT_EQ(readBytes(path), oldContent);
        EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
    }
}

// A write that reports 0 bytes taken must end the save with an error rather than be retried.
TEST_F(ReplaceFileTest, AWriteThatTakesNothingIsAFailure) {
    ScriptedWriter writer;
    writer.onWrite = [](int, const char*, std::size_t) -> long { return 0; };
    EXPECT_EQ(thrownMessage([&] { fs::replaceFile(path, "x\r\n", writer); }), "Stream write error");
    EXPECT_EQ(readBytes(path), oldContent);
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

// A sync that fails after all the bytes were written still counts as a failed save.
TEST_F(ReplaceFileTest, AFailedFlushLeavesTheOldFileWholeAndNoTemporaryFile) {
    ScriptedWriter writer;
    writer.onSync = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(thrownMessage([&] { fs::replaceFile(path, "new\r\n", writer); }),
              "Stream write error");
    EXPECT_EQ(readBytes(path), oldContent);
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

TEST_F(ReplaceFileTest, AContentInPiecesIsWrittenInOrder) {
    fs::replaceFile(path, [](const fs::PutPiece& put) {
        // Each put returns whether the piece was taken. The empty piece must report success so the
        // chain goes on to the second line.
        return put("first\r\n") && put("") && put("second\r\n");
    });
    EXPECT_EQ(readBytes(path), "first\r\nsecond\r\n");
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

// An exception thrown from inside the content callback, after a piece was written, comes out of
// replaceFile unchanged and still leaves no temporary file.
TEST_F(ReplaceFileTest, AContentThatFailsPartWayLeavesTheOldFileWholeAndNoTemporaryFile) {
    auto failing = [](const fs::PutPiece& put) {
        if (!put("half of it"))
            return false;
        throw std::bad_alloc();
    };
    EXPECT_THROW(fs::replaceFile(path, failing), std::bad_alloc);
    EXPECT_EQ(readBytes(path), oldContent);
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

TEST_F(ReplaceFileTest, AMissingFolderGivesTheCreateError) {
    // With the folder gone, the error uses the create message with the system's no-such-folder
    // text, and replaceFile must not make the folder again.
    stdfs::remove_all(folder);
    EXPECT_EQ(thrownMessage([&] { fs::replaceFile(path, "new\r\n"); }),
              "Cannot create file \"" + path + "\". " + fs::systemErrorText(kNoSuchFolder));
    EXPECT_FALSE(stdfs::exists(folder));
}

TEST_F(ReplaceFileTest, APathCutShortByANulIsRefused) {
    // The two-character literal puts a NUL and an 'x' after the real path. A C-level call would
    // stop at the NUL and reach the real file, so replaceFile must refuse it; rfind(…, 0) == 0
    // checks only the message's prefix.
    std::string cut = path + std::string("\0x", 2);
    EXPECT_EQ(
        thrownMessage([&] { fs::replaceFile(cut, "new\r\n"); }).rfind("Cannot create file", 0), 0u);
    EXPECT_EQ(readBytes(path), oldContent);
}

TEST(ReadWholeFile, ReadsEveryByte) {
    TempDir dir;
    std::string bytes;
    // 70000 bytes is more than 64 KiB. Because 7 is odd, i * 7 cast to char runs through every
    // byte value once in each 256 steps.
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    writeBytes(dir.file("f"), bytes);
    EXPECT_EQ(fs::readWholeFile(dir.file("f")), bytes);
}

} // namespace
} // namespace rotaplan
