#ifndef _WIN32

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

// A new file in the target's folder, created exclusively under an unpredictable name, readable by
// its owner alone until it holds its final permissions. Made through the folder's descriptor, so
// that it can be renamed or removed where it is even if the folder is moved meanwhile.
FileDescriptor createTemporary(int folder, const std::string& name, std::string& tempName,
                               int& error) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempName = temporaryNameFor(name);
        int fd = ::openat(folder, tempName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return FileDescriptor(fd);
        error = errno;
        if (error != EEXIST)
            break;
    }
    tempName.clear();
    return FileDescriptor();
}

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

int closeDescriptor(int fd) {
    return ::close(fd);
}

long readDescriptor(int fd, char* data, std::size_t size) {
    return static_cast<long>(::read(fd, data, size));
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

long FileWriter::write(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

int FileWriter::sync(int fd) {
    return ::fsync(fd);
}

std::string readWholeFile(const std::string& path) {
    if (!isWholePath(path))
        throw PlatformError(openErrorMessage(path, ENOENT));
    // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        throw PlatformError(openErrorMessage(path, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw PlatformError(openErrorMessage(path, errno));
    if (!S_ISREG(st.st_mode))
        throw PlatformError(openErrorMessage(path, notRegularFileError(st)));
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
        throw PlatformError(openErrorMessage(path, errno));

    return readToEnd(fd.get(), static_cast<std::size_t>(st.st_size));
}

void replaceFile(const std::string& path, const ContentPieces& content, FileWriter& writer) {
    if (!isWholePath(path))
        throw PlatformError(createErrorMessage(path, EINVAL));
    const std::filesystem::path target = resolveLinks(path);
    const std::string name = target.filename().string();
    const std::string folderPath =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();

    // Opened for reading and writing like the unshared open on Windows, so that a read-only file
    // is refused as it would be there; O_NONBLOCK keeps a FIFO from hanging the open.
    FileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    struct stat old {};
    if (file.valid()) {
        if (::fstat(file.get(), &old) != 0)
            throw PlatformError(createErrorMessage(path, errno));
        if (!S_ISREG(old.st_mode))
            throw PlatformError(createErrorMessage(path, notRegularFileError(old)));
        // No other Rotaplan may be reading or writing it meanwhile, as with an unshared open.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            throw PlatformError(createErrorMessage(path, errno));
    } else if (errno != ENOENT) {
        throw PlatformError(createErrorMessage(path, errno));
    }

    FileDescriptor folder(::open(folderPath.c_str(), kFolderFlags));
    int tempError = errno;
    std::string tempName;
    FileDescriptor temp = folder.valid() ? createTemporary(folder.get(), name, tempName, tempError)
                                         : FileDescriptor();
    if (!temp.valid()) {
        if (!file.valid())
            throw PlatformError(createErrorMessage(path, tempError));
        rewriteInPlace(file.get(), static_cast<std::size_t>(old.st_size), content, writer);
        return;
    }

    auto discard = [&] {
        temp.reset();
        ::unlinkat(folder.get(), tempName.c_str(), 0);
    };
    ::fchmod(temp.get(), file.valid() ? old.st_mode & 07777 : newFileMode());
    if (file.valid()) {
        // Only root can give the file back to its owner; for anyone else it is theirs already.
        if (::geteuid() == 0 && ::fchown(temp.get(), old.st_uid, old.st_gid) != 0) {
        }
    }
    fillTemporary(writer, temp, content, discard);
    if (::renameat(folder.get(), tempName.c_str(), folder.get(), name.c_str()) != 0) {
        int error = errno;
        discard();
        throw PlatformError(createErrorMessage(path, error));
    }
    syncFolder(folder.get());
}

} // namespace rotaplan::fs

#endif
