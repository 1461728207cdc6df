// Saves that fail part-way: the old mapcycle.txt must stay byte for byte and nothing may be left
// beside it. A real small file system where the machine lets the test mount one, an injected
// writer always.

#include "core/editor/EntryList.h"
#include "core/rotation/CycleFile.h"
#include "fs/AccessError.h"
#include "fs/FileIo.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::runUnprivileged;
using testing::TempDir;
using testing::writeBytes;

using testing::numberedMaps;

const std::vector<std::string> kOldEntries = {"de_dust2", "cs_office", "de_aztec"};
// Far bigger than the old content, so that a part of it would show.
const std::vector<std::string> kNewEntries = numberedMaps(20000);
const std::string kOldText = joinCycleText(kOldEntries);
const std::string kNewText = joinCycleText(kNewEntries);

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes == kOldText)
        return "old";
    if (bytes == kNewText)
        return "new";
    return "other, " + std::to_string(bytes.size()) + " bytes";
}

std::string namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// How a save ended, what the file holds afterwards and what lies in its folder, on one line.
std::string outcome(const std::function<void()>& save, const std::string& path) {
    std::string ended = "saved";
    try {
        save();
    } catch (const AccessError& error) {
        ended = error.what();
    }
    return ended + " | " + contentOf(path) + " | " + namesIn(stdfs::path(path).parent_path());
}

// --- A small file system ---

// Runs `body` in a child process with a mount namespace of its own, in which a tmpfs mounted
// with `options` covers `folder`: the mount goes with the child, whatever happens. Nothing when
// the machine does not let the test mount one.
std::optional<std::string> onSmallFileSystem(const std::string& folder, const std::string& options,
                                             const std::function<std::string()>& body) {
    const std::string noMount = "<no mount>";
    std::string result = testing::runInChild(
        [&] {
            return ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        },
        body, noMount);
    if (result == noMount)
        return std::nullopt;
    return result;
}

// Fills the file system with one file, then frees `room` bytes of it.
void fillLeaving(const std::string& file, off_t room) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot make " + file);
    static const std::vector<char> block(1 << 16, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    off_t size = ::lseek(fd, 0, SEEK_END);
    (void)!::ftruncate(fd, size > room ? size - room : 0);
    ::close(fd);
}

// Takes every free inode, so that no further file can be made.
void takeEveryInode(const std::string& folder) {
    for (int i = 0;; ++i) {
        int fd = ::open((folder + "/inode" + std::to_string(i)).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return;
        ::close(fd);
    }
}

struct SmallDiskCase {
    const char* name;
    const char* options;
    // Readies the file system (the game folder holds mapcycle.txt and maps/), then gives what
    // the save ended with.
    std::function<void(const std::string& gameFolder)> prepare;
    std::string expected; // with the game folder written as %
};

const SmallDiskCase kSmallDiskCases[] = {
    {"FullBeforeTheSave", "size=1m",
     [](const std::string& game) { fillLeaving(game + "/maps/filler", 0); },
     "Stream write error | old | mapcycle.txt maps"},
    {"FillsUpDuringTheSave", "size=1m",
     [](const std::string& game) { fillLeaving(game + "/maps/filler", 32 * 1024); },
     "Stream write error | old | mapcycle.txt maps"},
    {"NoFileCanBeMadeBesideAndNoRoom", "size=1m,nr_inodes=64",
     [](const std::string& game) {
         fillLeaving(game + "/maps/filler", 32 * 1024);
         takeEveryInode(game + "/maps");
     },
     "Stream write error | old | mapcycle.txt maps"},
    {"NoFileCanBeMadeBesideButRoomEnough", "size=1m,nr_inodes=64",
     [](const std::string& game) { takeEveryInode(game + "/maps"); },
     "saved | new | mapcycle.txt maps"},
    {"ReadOnly", "size=1m",
     [](const std::string& game) {
         if (::mount(nullptr, game.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
             throw std::runtime_error("cannot remount read-only");
     },
     "Cannot create file \"%/mapcycle.txt\". Read-only file system | old | mapcycle.txt maps"},
};

TEST(SaveOnASmallDisk, KeepsTheOldFileWholeAndLeavesNothingBehind) {
    for (const SmallDiskCase& c : kSmallDiskCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string game = dir.file("cstrike");
        stdfs::create_directory(game);
        auto result = onSmallFileSystem(game, c.options, [&] {
            stdfs::create_directory(game + "/maps");
            writeBytes(game + "/mapcycle.txt", kOldText);
            c.prepare(game);
            EntryList cycle;
            cycle.appendBatch(kNewEntries);
            return outcome([&] { testing::saveCycleFile(cycle, game + "/mapcycle.txt"); },
                           game + "/mapcycle.txt");
        });
        if (!result)
            GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
        std::string expected = c.expected;
        if (auto at = expected.find('%'); at != std::string::npos)
            expected.replace(at, 1, game);
        EXPECT_EQ(*result, expected);
    }
}

// --- An injected writer, where the file has to be written in place ---

// Lets `bytes` bytes through, then fails as a full disk does; or fails the flush.
class FailingWriter : public fs::FileWriter {
public:
    FailingWriter(std::size_t bytes, bool flushFails) : left_(bytes), flushFails_(flushFails) {}

    long write(int fd, const char* data, std::size_t size) override {
        if (left_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        long n = FileWriter::write(fd, data, std::min(size, left_));
        if (n > 0)
            left_ -= static_cast<std::size_t>(n);
        return n;
    }
    int sync(int fd) override {
        if (flushFails_) {
            errno = EIO;
            return -1;
        }
        return FileWriter::sync(fd);
    }

private:
    std::size_t left_;
    bool flushFails_;
};

struct WriterCase {
    const char* name;
    std::size_t bytesBeforeFailure;
    bool flushFails;
};

const WriterCase kWriterCases[] = {
    {"DiskFullAtOnce", 0, false},
    {"DiskFullPartWay", 10, false},
    {"FlushFails", std::numeric_limits<std::size_t>::max(), true},
};

TEST(SaveInPlace, AFailureGivesTheOldFileBackWhole) {
    for (const WriterCase& c : kWriterCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string game = dir.file("cstrike");
        const std::string path = game + "/mapcycle.txt";
        stdfs::create_directory(game);
        writeBytes(path, kOldText);
        // No file can be made beside mapcycle.txt, but the file itself can be written, by root
        // (who runs the save as another user) and by anyone else alike.
        ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(game.c_str(), 0555), 0);

        // Growing and shrinking the file.
        for (const auto& [before, after] :
             {std::pair{kOldText, kNewText}, std::pair{kNewText, kOldText}}) {
            writeBytes(path, before);
            ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
            std::string result = runUnprivileged([&] {
                FailingWriter writer(c.bytesBeforeFailure, c.flushFails);
                return outcome([&] { fs::replaceFile(path, after, writer); }, path);
            });
            const std::string kept = before == kOldText ? "old" : "new";
            EXPECT_EQ(result, "Stream write error | " + kept + " | mapcycle.txt");
        }
    }
}

} // namespace
} // namespace rotaplan
