// A file system that refuses the rename over mapcycle.txt, or keeps no locks: the save writes
// the file in place, or goes on without the lock; only other failures fail it. The refusals are
// made by the kernel itself, through a filter on the calls, in a child process.

#include "core/editor/EntryList.h"
#include "core/rotation/CycleFile.h"
#include "fs/AccessError.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/ProcessHelpersPosix.h"
#include "tests/support/SavedFileState.h"
#include "tests/support/SyscallFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rotaplan {
namespace {

using testing::kNewEntries;
using testing::kOldEntries;
using testing::nameContent;
using testing::TempDir;
using testing::writeBytes;

std::string nameId(unsigned id) { return id == ::geteuid() ? "me" : std::to_string(id); }

const std::initializer_list<long> kRenames = {SYS_rename, SYS_renameat, SYS_renameat2};
const std::initializer_list<long> kLocks = {SYS_flock};

struct RefusalCase {
    const char* name;
    std::initializer_list<long> calls;
    int error;
    // What a load ended with (the number of entries or the error), then the save, then the file;
    // the game folder written as %.
    const char* expected;
};

const RefusalCase kCases[] = {
    // A mount point, another file system, a folder that keeps the name its owner's.
    {"RenameBusy", kRenames, EBUSY, "2 entries | saved | new me:me 640 in place | mapcycle.txt"},
    {"RenameAcrossDevices", kRenames, EXDEV,
     "2 entries | saved | new me:me 640 in place | mapcycle.txt"},
    {"RenameNotPermitted", kRenames, EPERM,
     "2 entries | saved | new me:me 640 in place | mapcycle.txt"},
    {"RenameDenied", kRenames, EACCES, "2 entries | saved | new me:me 640 in place | mapcycle.txt"},
    // Not a refusal of the name: the save fails and the file stays as it was.
    {"RenameFailsOtherwise", kRenames, EIO,
     "2 entries | Cannot create file \"%/mapcycle.txt\". Input/output error | old me:me 640 in "
     "place | mapcycle.txt"},
    // Network and FUSE file systems without locks.
    {"NoLocks", kLocks, ENOLCK, "2 entries | saved | new me:me 640 renamed | mapcycle.txt"},
    {"LocksNotSupported", kLocks, EOPNOTSUPP,
     "2 entries | saved | new me:me 640 renamed | mapcycle.txt"},
    {"LocksNotImplemented", kLocks, ENOSYS,
     "2 entries | saved | new me:me 640 renamed | mapcycle.txt"},
    {"LocksInvalidHere", kLocks, EINVAL,
     "2 entries | saved | new me:me 640 renamed | mapcycle.txt"},
    // What another Rotaplan's lock gives: still refused.
    {"LockHeldElsewhere", kLocks, EWOULDBLOCK,
     "Cannot open file \"%/mapcycle.txt\". Resource temporarily unavailable | Cannot create file "
     "\"%/mapcycle.txt\". Resource temporarily unavailable | old me:me 640 in place | "
     "mapcycle.txt"},
};

TEST(SaveFallback, WritesInPlaceOrWithoutALockWhereTheFileSystemRefuses) {
    for (const RefusalCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string game = dir.file("cstrike");
        const std::string path = game + "/mapcycle.txt";
        std::filesystem::create_directory(game);
        writeBytes(path, joinCycleText(kOldEntries));
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        const std::string noFilter = "<no filter>";
        const std::string result = testing::runInChild(
            [&] { return testing::failSystemCalls(c.calls, c.error); },
            [&] {
                std::string loaded, saved = "saved";
                try {
                    EntryList cycle;
                    testing::loadCycleFile(cycle, path);
                    loaded = std::to_string(cycle.count()) + " entries";
                } catch (const AccessError& error) {
                    loaded = error.what();
                }
                try {
                    EntryList cycle = testing::cycleOf(kNewEntries);
                    testing::saveCycleFile(cycle, path);
                } catch (const AccessError& error) {
                    saved = error.what();
                }
                return loaded + " | " + saved + " | " +
                       testing::savedFileState(game, path, before.st_ino, nameContent, nameId);
            },
            noFilter);
        if (result == noFilter)
            GTEST_SKIP() << "this machine does not let the test filter system calls (seccomp)";
        std::string expected = c.expected;
        for (std::size_t at; (at = expected.find('%')) != std::string::npos;)
            expected.replace(at, 1, game);
        EXPECT_EQ(result, expected);
    }
}

// Three saves of new content, then what the folder holds: the file's content, and how many other
// files lie beside it, with their bytes.
std::string saveThriceAndList(const std::string& game, const std::string& path) {
    std::string saved;
    for (int i = 0; i < 3; ++i) {
        try {
            EntryList cycle = testing::cycleOf(kNewEntries);
            testing::saveCycleFile(cycle, path);
            saved += "saved ";
        } catch (const AccessError& error) {
            saved += std::string(error.what()) + " ";
        }
    }
    std::size_t others = 0;
    std::uintmax_t bytes = 0;
    for (const std::string& name : testing::folderNames(game)) {
        if (name != "mapcycle.txt") {
            ++others;
            bytes += std::filesystem::file_size(game + "/" + name);
        }
    }
    return saved + "| " + nameContent(testing::readBytes(path)) + " | " + std::to_string(others) +
           " beside, " + std::to_string(bytes) + " bytes";
}

// Lets files be made in a folder but none be removed or renamed, as chattr +a does, for as long
// as it lives.
class AppendOnlyFolder {
public:
    explicit AppendOnlyFolder(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        int flags = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
            error_ = errno;
            return;
        }
        flags |= FS_APPEND_FL;
        if (::ioctl(fd_, FS_IOC_SETFLAGS, &flags) != 0)
            error_ = errno;
    }
    AppendOnlyFolder(const AppendOnlyFolder&) = delete;
    AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;
    ~AppendOnlyFolder() {
        int flags = 0;
        if (error_ == 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_APPEND_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

TEST(SaveFallback, AnAppendOnlyFolderIsWrittenInPlaceAndGathersNoLeftovers) {
    TempDir dir;
    const std::string game = dir.file("cstrike");
    const std::string path = game + "/mapcycle.txt";
    std::filesystem::create_directory(game);
    writeBytes(path, joinCycleText(kOldEntries));
    AppendOnlyFolder appendOnly(game);
    if (appendOnly.error() != 0)
        GTEST_SKIP() << "cannot make a folder append-only here (root on a file system such as "
                        "ext4 needed): "
                     << std::strerror(appendOnly.error());
    EXPECT_EQ(saveThriceAndList(game, path), "saved saved saved | new | 0 beside, 0 bytes");
}

// Where the folder's flag cannot be read (another file system, or a refusal of another kind),
// the first save finds out only when its own file cannot be removed: it empties that one, and
// no later save makes another.
TEST(SaveFallback, ARenameAndRemovalRefusedLeaveAtMostOneEmptyFile) {
    TempDir dir;
    const std::string game = dir.file("cstrike");
    const std::string path = game + "/mapcycle.txt";
    std::filesystem::create_directory(game);
    writeBytes(path, joinCycleText(kOldEntries));
    const std::string noFilter = "<no filter>";
    const std::string result = testing::runInChild(
        [&] {
            return testing::failSystemCalls(
                {SYS_rename, SYS_renameat, SYS_renameat2, SYS_unlink, SYS_unlinkat}, EPERM);
        },
        [&] { return saveThriceAndList(game, path); }, noFilter);
    if (result == noFilter)
        GTEST_SKIP() << "this machine does not let the test filter system calls (seccomp)";
    EXPECT_EQ(result, "saved saved saved | new | 1 beside, 0 bytes");
}

} // namespace
} // namespace rotaplan
