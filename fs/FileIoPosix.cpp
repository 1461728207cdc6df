#include "fs/FileIo.h"

#include "fs/AccessError.h"
#include "fs/FileIoInternals.h"
#include "fs/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace rotaplan::fs {

namespace {

// A refusal with the error text of the platform where the file kind is wrong.
int notRegularFileError(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EINVAL; }

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The kernel's rule for links in folders that others can write (fs.protected_symlinks): in a
// sticky, world-writable folder a link is followed only when it belongs to the follower or to
// the folder's owner, so that nobody can plant one there that leads a save elsewhere.
bool mayFollow(int folder, const struct stat& link) {
    struct stat folderStat {};
    if (::fstat(folder, &folderStat) != 0)
        return false;
    const bool shared = (folderStat.st_mode & S_ISVTX) != 0 && (folderStat.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folderStat.st_uid;
}

bool readLinkAt(int folder, const std::string& name, std::string& target) {
    target.resize(256);
    for (;;) {
        const ssize_t got = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (got < 0)
            return false;
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return true;
        }
        target.resize(target.size() * 2);
    }
}

// The file at the end of a path's chain of links, and the folder it lies in.
struct Reached {
    FileDescriptor folder;
    std::string name;
    FileDescriptor file;
    struct stat st {};
};

// Follows the chain of links one step at a time, each judged and opened relative to its folder's
// descriptor, so that the link itself stays a link. Between a check by name and the open that
// follows, another user of a shared folder could swap what the name is: the file is opened
// without following a link and must be the one the check saw. Gives 0, or the error: EACCES
// for a link that may not be followed or a name swapped meanwhile, ENOENT (with the folder
// valid) when the last step names no file yet.
int reachThroughLinks(const std::string& path, int flags, Reached& reached) {
    namespace stdfs = std::filesystem;
    stdfs::path current = path;
    for (int hops = 0; hops <= 40; ++hops) {
        const std::string folderPath =
            current.has_parent_path() ? current.parent_path().string() : std::string(".");
        reached.folder = FileDescriptor(::open(folderPath.c_str(), kFolderFlags));
        if (!reached.folder.valid())
            return errno;
        const int folder = reached.folder.get();
        reached.name = current.filename().string();
        struct stat seen {};
        if (::fstatat(folder, reached.name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (!S_ISLNK(seen.st_mode)) {
            reached.file =
                FileDescriptor(::openat(folder, reached.name.c_str(), flags | O_NOFOLLOW));
            if (!reached.file.valid())
                return errno == ELOOP ? EACCES : errno;
            if (::fstat(reached.file.get(), &reached.st) != 0)
                return errno;
            if (!sameFile(reached.st, seen)) {
                reached.file.reset();
                return EACCES;
            }
            return 0;
        }
        std::string target;
        struct stat again {};
        if (!mayFollow(folder, seen) || !readLinkAt(folder, reached.name, target) ||
            ::fstatat(folder, reached.name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
            !sameFile(again, seen))
            return EACCES;
        const stdfs::path next = target;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return ELOOP;
}

// The permissions the user's umask gives a new file. The program has one thread, so reading the
// umask by setting it back at once cannot race with another file being made.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Takes the lock without waiting. A file system that keeps no locks (some network and FUSE
// mounts) is used without one; only a lock that another process holds refuses.
bool lockUnlessUnsupported(int fd, int operation) {
    if (::flock(fd, operation | LOCK_NB) == 0)
        return true;
    return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
}

// Whether `name` in the folder still is the file open as `fd`.
bool stillNamed(int folder, const std::string& name, int fd) {
    struct stat named {
    }, open{};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && sameFile(named, open);
}

// Whether the folder lets files be made in it but none be removed or renamed (chattr +a): a
// new file beside the old one could neither replace it nor go again.
bool appendOnlyFolder(int folder) {
    FileDescriptor self(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    return self.valid() && ::ioctl(self.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & FS_APPEND_FL) != 0;
}

// Removes the files that saves of `name` killed before their rename left in the folder. A
// running save holds a lock on its file, so one that can be locked is proved abandoned. False
// when one cannot be removed: it is emptied instead, and no more should be made beside it.
bool removeAbandonedTemporaries(int folder, const std::string& name) {
    FileDescriptor self(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* listing = self.valid() ? ::fdopendir(self.get()) : nullptr;
    if (listing == nullptr)
        return true;
    self.release();
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        if (isTemporaryNameFor(name, entry->d_name))
            found.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    bool allRemoved = true;
    for (const std::string& leftover : found) {
        FileDescriptor fd(
            ::openat(folder, leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && stillNamed(folder, leftover, fd.get()) &&
            ::unlinkat(folder, leftover.c_str(), 0) != 0) {
            FileDescriptor writable(
                ::openat(folder, leftover.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (writable.valid() && stillNamed(folder, leftover, writable.get()))
                static_cast<void>(::ftruncate(writable.get(), 0));
            allRemoved = false;
        }
    }
    return allRemoved;
}

// The names of a file's extended attributes, access control lists among them; none where the
// file system keeps none. False when they cannot be read.
bool attributeNames(int fd, std::vector<std::string>& names) {
    std::string list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return false;
    }
    for (std::size_t at = 0; at < list.size(); at += names.back().size() + 1)
        names.emplace_back(list.c_str() + at);
    return true;
}

bool attributeValue(int fd, const std::string& name, std::string& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// Gives `to` exactly the extended attributes of `from`: copies each, removes any other (such as
// an access control list inherited from the folder).
bool copyAttributes(int from, int to) {
    std::vector<std::string> wanted, present;
    if (!attributeNames(from, wanted) || !attributeNames(to, present))
        return false;
    std::string value;
    for (const std::string& name : wanted) {
        if (!attributeValue(from, name, value) ||
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    return true;
}

// Gives the new file the old one's owner, group, extended attributes and mode, and checks that
// each took: a user who may not give a file away (or a file system that ignores it) leaves it
// with another owner, which the server reading the file would notice.
bool takeOverEverything(int temp, int old, const struct stat& oldStat) {
    if (::fchown(temp, oldStat.st_uid, oldStat.st_gid) != 0)
        static_cast<void>(::fchown(temp, static_cast<uid_t>(-1), oldStat.st_gid));
    // The mode last: a change of owner clears the set-id bits.
    struct stat now {};
    return copyAttributes(old, temp) && ::fchmod(temp, oldStat.st_mode & 07777) == 0 &&
           ::fstat(temp, &now) == 0 && now.st_uid == oldStat.st_uid &&
           now.st_gid == oldStat.st_gid && (now.st_mode & 07777) == (oldStat.st_mode & 07777);
}

void syncFolder(int folder) {
    int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

const int kFileNotFoundError = ENOENT;
const int kInvalidNameError = EINVAL;

bool isMissingFileError(int code) { return code == ENOENT; }

int closeDescriptor(int fd) { return ::close(fd); }

long readDescriptor(int fd, char* data, std::size_t size) {
    return static_cast<long>(::read(fd, data, size));
}

long writeDescriptor(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

int syncDescriptor(int fd) { return ::fsync(fd); }

bool seekToStart(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool reserveRoom(int fd, std::size_t size) {
    return ::posix_fallocate(fd, 0, static_cast<off_t>(size)) == 0;
}

bool truncateTo(int fd, std::size_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

namespace {

FileStamp stampFrom(const struct stat& st) {
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace

FileStamp stampOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? stampFrom(st) : FileStamp{};
}

FileDescriptor openForReading(const std::string& path, std::size_t& size, int& error,
                              ReadLock lock) {
    // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below.
    Reached reached;
    if (const int refused = reachThroughLinks(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, reached);
        refused != 0) {
        error = refused;
        return FileDescriptor();
    }
    FileDescriptor fd = std::move(reached.file);
    const struct stat& st = reached.st;
    if (!S_ISREG(st.st_mode)) {
        error = notRegularFileError(st);
        return FileDescriptor();
    }
    // A save in another Rotaplan holds an exclusive lock.
    if (lock == ReadLock::Shared && !lockUnlessUnsupported(fd.get(), LOCK_SH)) {
        error = errno;
        return FileDescriptor();
    }
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

struct Replacement::State {
    FileDescriptor file;
    struct stat old {};
    // The new file is made, renamed and removed through the folder's descriptor, so that it stays
    // where it is even if the folder is moved meanwhile.
    FileDescriptor folder;
    int folderError = 0;
    std::string name;
    FileDescriptor temp;
    // A second descriptor of the new file, holding its lock until the rename, when the first
    // has been closed already.
    FileDescriptor tempLock;
    std::string tempName;
    FileStamp committed;
};

Replacement::Replacement(const std::string& path) : state_(std::make_unique<State>()) {
    // Opened for reading and writing like the unshared open on Windows, so that a read-only file
    // is refused as it would be there; O_NONBLOCK keeps a FIFO from hanging the open.
    Reached reached;
    const int error = reachThroughLinks(path, O_RDWR | O_CLOEXEC | O_NONBLOCK, reached);
    if (error != 0 && error != ENOENT)
        throw AccessError(createErrorMessage(path, error));
    state_->name = reached.name;
    state_->folder = std::move(reached.folder);
    state_->folderError = state_->folder.valid() ? 0 : error;
    state_->file = std::move(reached.file);
    state_->old = reached.st;
    if (state_->file.valid()) {
        if (!S_ISREG(state_->old.st_mode))
            throw AccessError(createErrorMessage(path, notRegularFileError(state_->old)));
        // No other Rotaplan may be reading or writing it meanwhile, as with an unshared open.
        if (!lockUnlessUnsupported(state_->file.get(), LOCK_EX))
            throw AccessError(createErrorMessage(path, errno));
    }
}

Replacement::~Replacement() { discardTemporary(); }

FileDescriptor& Replacement::file() { return state_->file; }

std::size_t Replacement::fileSize() const { return static_cast<std::size_t>(state_->old.st_size); }

// Created exclusively under an unpredictable name, readable by its owner alone until it holds
// its final owner and permissions, and locked while it is written.
FileDescriptor& Replacement::createTemporary(int& error) {
    State& s = *state_;
    if (!s.folder.valid()) {
        error = s.folderError;
        return s.temp;
    }
    // A rename would leave the file's other names with the old content.
    if (s.file.valid() && s.old.st_nlink != 1) {
        error = EMLINK;
        return s.temp;
    }
    // Where a new file could not go again, the old one is written in place instead.
    if (appendOnlyFolder(s.folder.get()) || !removeAbandonedTemporaries(s.folder.get(), s.name)) {
        error = EPERM;
        return s.temp;
    }
    for (int attempt = 0; attempt < 16 && !s.temp.valid(); ++attempt) {
        s.tempName = temporaryNameFor(s.name);
        s.temp =
            FileDescriptor(::openat(s.folder.get(), s.tempName.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        error = errno;
        if (!s.temp.valid()) {
            if (error != EEXIST)
                break;
            continue;
        }
        // Another save may take it for abandoned before the lock is on; then it is gone or going.
        s.tempLock = FileDescriptor(::fcntl(s.temp.get(), F_DUPFD_CLOEXEC, 0));
        if (!s.tempLock.valid() || !lockUnlessUnsupported(s.tempLock.get(), LOCK_EX) ||
            !stillNamed(s.folder.get(), s.tempName, s.temp.get())) {
            error = EEXIST;
            s.temp.reset();
            s.tempLock.reset();
        }
    }
    if (!s.temp.valid()) {
        s.tempName.clear();
        return s.temp;
    }
    if (!s.file.valid()) {
        ::fchmod(s.temp.get(), newFileMode());
    } else if (!takeOverEverything(s.temp.get(), s.file.get(), s.old)) {
        discardTemporary();
        error = EPERM;
    }
    return s.temp;
}

FileStamp Replacement::committedStamp() const { return state_->committed; }

void Replacement::discardTemporary() {
    State& s = *state_;
    // A file that cannot be removed keeps none of the content; the next save finds it and
    // writes in place.
    if (!s.tempName.empty() && ::unlinkat(s.folder.get(), s.tempName.c_str(), 0) != 0)
        static_cast<void>(::ftruncate(s.tempLock.valid() ? s.tempLock.get() : s.temp.get(), 0));
    s.temp.reset();
    s.tempName.clear();
    s.tempLock.reset();
}

bool inPlaceAfterRefusedRename(int error) {
    // A mount point, another file system, or a sticky folder that keeps the name its owner's.
    return error == EBUSY || error == EXDEV || error == EPERM || error == EACCES;
}

int Replacement::commit() {
    State& s = *state_;
    if (::renameat(s.folder.get(), s.tempName.c_str(), s.folder.get(), s.name.c_str()) != 0)
        return errno;
    s.committed = stampOf(s.tempLock.get());
    s.tempName.clear();
    s.tempLock.reset();
    syncFolder(s.folder.get());
    return 0;
}

} // namespace rotaplan::fs
