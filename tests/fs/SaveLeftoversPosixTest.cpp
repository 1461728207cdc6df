// The files that saves killed before their rename leave beside mapcycle.txt: a later save
// removes those it can lock, which no running save holds, and nothing else.

#include "fs/FileIo.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::folderNames;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Writes through, after running `before` once at the first write.
class WriterWithHook : public fs::FileWriter {
public:
    std::function<void()> before;

    long write(int fd, const char* data, std::size_t size) override {
        if (before)
            std::exchange(before, nullptr)();
        return FileWriter::write(fd, data, size);
    }
};

// A save in another process that dies in its first write, leaving its file beside.
void saveKilledBeforeItsRename(const std::string& path) {
    pid_t pid = ::fork();
    if (pid == 0) {
        WriterWithHook dying;
        dying.before = [] { ::_exit(0); };
        fs::replaceFile(path, "never finished\r\n", dying);
        ::_exit(1);
    }
    ::waitpid(pid, nullptr, 0);
}

class SaveLeftovers : public ::testing::Test {
protected:
    TempDir dir;
    const std::string folder = dir.file("cstrike");
    const std::string path = folder + "/mapcycle.txt";

    void SetUp() override { stdfs::create_directory(folder); }
};

TEST_F(SaveLeftovers, AbandonedFilesOfThisNameGoAndNothingElse) {
    writeBytes(path, "old\r\n");
    // Each killed save removes what the one before left.
    for (int i = 0; i < 3; ++i)
        saveKilledBeforeItsRename(path);
    ASSERT_EQ(folderNames(folder).size(), 2u);
    writeBytes(folder + "/.mapcycle.txt.AZaz09AZaz09.tmp", "");
    const std::vector<std::string> kept = {
        ".mapcycle.txt.abcdefghijk.tmp",      // a letter short
        ".mapcycle.txt.abcdefghijkl.tmp.bak", // longer
        ".mapcycle.txt.abcdefghij-_.tmp",     // not of the alphabet
        ".other.txt.abcdefghijkl.tmp",        // another file's
        "mapcycle.txt.abcdefghijkl.tmp",      // not hidden
        ".mapcycle.txt.heldheldheld.tmp",     // a running save holds it
    };
    for (const auto& name : kept)
        writeBytes(folder + "/" + name, "");
    stdfs::create_directory(folder + "/.mapcycle.txt.foldername00.tmp");
    testing::LockHolder running(folder + "/.mapcycle.txt.heldheldheld.tmp", LOCK_EX);

    fs::replaceFile(path, "new\r\n");
    EXPECT_EQ(readBytes(path), "new\r\n");
    std::vector<std::string> expected = kept;
    expected.push_back(".mapcycle.txt.foldername00.tmp");
    expected.push_back("mapcycle.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderNames(folder), expected);

    // Once the holder is gone, its file is abandoned too.
    running.stop();
    fs::replaceFile(path, "newer\r\n");
    EXPECT_FALSE(stdfs::exists(folder + "/.mapcycle.txt.heldheldheld.tmp"));
}

TEST_F(SaveLeftovers, ASaveRunningMeanwhileKeepsItsFile) {
    // No mapcycle.txt yet, so no lock on it keeps the second save out: only the lock on the
    // first save's new file protects it.
    WriterWithHook writer;
    int second = -1;
    writer.before = [&] {
        pid_t pid = ::fork();
        if (pid == 0) {
            try {
                fs::replaceFile(path, "second\r\n");
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::waitpid(pid, &second, 0);
    };
    fs::replaceFile(path, "first\r\n", writer);
    EXPECT_TRUE(WIFEXITED(second) && WEXITSTATUS(second) == 0);
    EXPECT_EQ(readBytes(path), "first\r\n");
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

TEST_F(SaveLeftovers, TheNewFileIsLockedWhileItIsWritten) {
    writeBytes(path, "old\r\n");
    WriterWithHook writer;
    std::string seen;
    writer.before = [&] {
        for (const auto& name : folderNames(folder)) {
            if (name == "mapcycle.txt")
                continue;
            const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(fd);
            seen += name.substr(0, 14) + (locked ? " locked" : " free");
        }
    };
    fs::replaceFile(path, "new\r\n", writer);
    EXPECT_EQ(seen, ".mapcycle.txt. locked");
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"mapcycle.txt"});
}

} // namespace
} // namespace rotaplan
