#include "FileIo.h"

#include "FileIoInternals.h"
#include "FileSystem.h"
#include "PlatformError.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan::fs {

namespace {

// A refusal with the error text of the platform where the file kind is wrong.
int notRegularFileError(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// Follows a chain of links to the file they name, so that the link itself stays a link.
std::string resolveLinks(const std::string& path) {
    namespace stdfs = std::filesystem;
    stdfs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!stdfs::is_symlink(stdfs::symlink_status(current, ec)))
            return current.string();
        stdfs::path next = stdfs::read_symlink(current, ec);
        if (ec)
            return current.string();
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The permissions the user's umask gives a new file. The program has one thread, so reading the
// umask by setting it back at once cannot race with another file being made.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

int closeDescriptor(int fd) {
    return ::close(fd);
}

long readDescriptor(int fd, char* data, std::size_t size) {
    return static_cast<long>(::read(fd, data, size));
}

long writeDescriptor(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

int syncDescriptor(int fd) {
    return ::fsync(fd);
}

bool seekToStart(int fd) {
    return ::lseek(fd, 0, SEEK_SET) == 0;
}

bool reserveRoom(int fd, std::size_t size) {
    return ::posix_fallocate(fd, 0, static_cast<off_t>(size)) == 0;
}

bool truncateTo(int fd, std::size_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

FileDescriptor openForReading(const std::string& path, std::size_t& size, int& error) {
    // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        error = errno;
        return FileDescriptor();
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegularFileError(st);
        return FileDescriptor();
    }
    // A save in another Rotaplan holds an exclusive lock.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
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
    std::string tempName;
};

Replacement::Replacement(const std::string& path) : state_(std::make_unique<State>()) {
    const std::filesystem::path target = resolveLinks(path);
    state_->name = target.filename().string();
    const std::string folderPath =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();

    // Opened for reading and writing like the unshared open on Windows, so that a read-only file
    // is refused as it would be there; O_NONBLOCK keeps a FIFO from hanging the open.
    state_->file = FileDescriptor(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (state_->file.valid()) {
        if (::fstat(state_->file.get(), &state_->old) != 0)
            throw PlatformError(createErrorMessage(path, errno));
        if (!S_ISREG(state_->old.st_mode))
            throw PlatformError(createErrorMessage(path, notRegularFileError(state_->old)));
        // No other Rotaplan may be reading or writing it meanwhile, as with an unshared open.
        if (::flock(state_->file.get(), LOCK_EX | LOCK_NB) != 0)
            throw PlatformError(createErrorMessage(path, errno));
    } else if (errno != ENOENT) {
        throw PlatformError(createErrorMessage(path, errno));
    }
    state_->folder = FileDescriptor(::open(folderPath.c_str(), kFolderFlags));
    state_->folderError = errno;
}

Replacement::~Replacement() {
    discardTemporary();
}

FileDescriptor& Replacement::file() {
    return state_->file;
}

std::size_t Replacement::fileSize() const {
    return static_cast<std::size_t>(state_->old.st_size);
}

// Created exclusively under an unpredictable name, readable by its owner alone until it holds
// its final permissions.
FileDescriptor& Replacement::createTemporary(int& error) {
    State& s = *state_;
    if (!s.folder.valid()) {
        error = s.folderError;
        return s.temp;
    }
    for (int attempt = 0; attempt < 16 && !s.temp.valid(); ++attempt) {
        s.tempName = temporaryNameFor(s.name);
        s.temp = FileDescriptor(::openat(s.folder.get(), s.tempName.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                         0600));
        error = errno;
        if (!s.temp.valid() && error != EEXIST)
            break;
    }
    if (!s.temp.valid()) {
        s.tempName.clear();
        return s.temp;
    }
    ::fchmod(s.temp.get(), s.file.valid() ? s.old.st_mode & 07777 : newFileMode());
    // Only root can give the file back to its owner; for anyone else it is theirs already, so a
    // refusal changes nothing.
    if (s.file.valid() && ::geteuid() == 0)
        static_cast<void>(::fchown(s.temp.get(), s.old.st_uid, s.old.st_gid));
    return s.temp;
}

void Replacement::discardTemporary() {
    State& s = *state_;
    s.temp.reset();
    if (!s.tempName.empty())
        ::unlinkat(s.folder.get(), s.tempName.c_str(), 0);
    s.tempName.clear();
}

int Replacement::commit() {
    State& s = *state_;
    if (::renameat(s.folder.get(), s.tempName.c_str(), s.folder.get(), s.name.c_str()) != 0)
        return errno;
    s.tempName.clear();
    syncFolder(s.folder.get());
    return 0;
}

} // namespace rotaplan::fs
