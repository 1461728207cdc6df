/*
 * Reads and replaces whole files on POSIX systems, and reports failures as PlatformError with the
 * platform's message. Reading takes a shared non-blocking lock and reads to the end, whatever size
 * fstat gave. Replacing follows links to the real file, takes an exclusive lock on it, writes a
 * temporary file beside it, syncs that file, renames it over the target and then syncs the folder.
 * When no temporary file can be made beside an existing file, the file is rewritten in place
 * instead. All content writes and syncs go through the FileWriter passed in.
 */
#include "FileIo.h"

#include "FileSystem.h"
#include "PlatformError.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <new>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan::fs {

namespace {

// Owns one descriptor and closes it when destroyed, so every throw below closes what was opened;
// release hands the descriptor on without closing it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A refusal with the error text of the platform where the file kind is wrong.
int notRegularFileError(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EINVAL; }

// Follows a chain of links to the file they name, so that the link itself stays a link.
std::string resolveLinks(const std::string& path) {
    namespace stdfs = std::filesystem;
    stdfs::path current = path;
    // Stops after 40 links and returns the last path reached, so a loop of links cannot run
    // forever; a link that cannot be read also ends the chain at that link.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!stdfs::is_symlink(stdfs::symlink_status(current, ec)))
            return current.string();
        stdfs::path next = stdfs::read_symlink(current, ec);
        if (ec)
            return current.string();
        // A relative link target is resolved from the link's folder, not the working folder: a
        // link /srv/a pointing to b leads to /srv/b.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

// Seeded once per process. The suffix is twelve characters picked from the 62 letters and digits;
// the -2 leaves out the array's terminating NUL.
std::string randomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string suffix(12, 'x');
    for (char& c : suffix)
        c = kAlphabet[pick(generator)];
    return suffix;
}

// A new file beside the target, created exclusively under an unpredictable name, with the
// permissions the user's umask gives new files.
FileDescriptor createTemporary(const std::string& target, std::string& tempPath, int& error) {
    std::filesystem::path t(target);
    std::string folder = t.parent_path().string();
    // For /srv/game/mapcycle.txt the temporary is /srv/game/.mapcycle.txt.SUFFIX.tmp. It sits in
    // the same folder because rename works only within one file system.
    std::string prefix = (folder.empty() ? std::string() : folder + kSeparator) + "." +
                         t.filename().string() + ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = prefix + randomSuffix() + ".tmp";
        // O_EXCL refuses a name that is already taken, and O_NOFOLLOW refuses a link under that
        // name; the umask narrows mode 0666.
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        0666);
        if (fd >= 0)
            return FileDescriptor(fd);
        error = errno;
        // Only a name collision is retried, up to 16 times. Any other error ends the search and is
        // kept for the caller.
        if (error != EEXIST)
            break;
    }
    tempPath.clear();
    return FileDescriptor();
}

bool writeAll(FileWriter& writer, int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        long n = writer.write(fd, content.data() + done, content.size() - done);
        // A write interrupted by a signal is tried again. A write of zero bytes counts as failure,
        // so the loop cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& target) {
    std::string folder = std::filesystem::path(target).parent_path().string();
    // Syncing the folder makes the rename itself durable. Failures here are not reported.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The fallback when no temporary file can be made. It writes over the existing file, which keeps
// its inode, owner and permissions, and then cuts the file to the new length.
void rewriteInPlace(const std::string& path, const std::string& target, std::string_view content,
                    FileWriter& writer) {
    // O_NONBLOCK keeps a FIFO from hanging the open; replaceFile has already found the target to
    // be a regular file.
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        throw PlatformError(createErrorMessage(path, errno));
    // Reserving the room first means a full disk is found before a byte is overwritten.
    if (!content.empty() && ::posix_fallocate(fd.get(), 0, static_cast<off_t>(content.size())) != 0)
        throw PlatformError(kStreamWriteError);
    // ftruncate after the write drops the old tail when the new content is shorter.
    if (!writeAll(writer, fd.get(), content) ||
        ::ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0 ||
        writer.sync(fd.get()) != 0)
        throw PlatformError(kStreamWriteError);
}

} // namespace

long FileWriter::write(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

int FileWriter::sync(int fd) { return ::fsync(fd); }

// A single process-wide writer that calls write and fsync directly.
FileWriter& FileWriter::system() {
    static FileWriter writer;
    return writer;
}

std::string readWholeFile(const std::string& path) {
    // A path that isWholePath rejects is reported as not found, before anything is opened.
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
    // If another process holds an exclusive lock, as replaceFile takes, the read fails at once
    // instead of waiting.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
        throw PlatformError(openErrorMessage(path, errno));

    std::string content;
    try {
        // The size is a hint only: the file is read to its end, however long it has become.
        std::size_t size = static_cast<std::size_t>(st.st_size);
        // A size of 0 still starts with 4096 bytes to read into.
        content.resize(size > 0 ? size : 4096);
        std::size_t used = 0;
        for (;;) {
            // The buffer doubles whenever it fills. With a stat size of 100 and 150 bytes in the
            // file, it grows to 200 and is cut back to 150 at the end.
            if (used == content.size())
                content.resize(content.size() * 2);
            ssize_t n = ::read(fd.get(), content.data() + used, content.size() - used);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw PlatformError("Stream read error");
            if (n == 0)
                break;
            used += static_cast<std::size_t>(n);
        }
        content.resize(used);
    } catch (const std::bad_alloc&) {
        throw PlatformError("Out of memory");
    } catch (const std::length_error&) {
        throw PlatformError("Out of memory");
    }
    return content;
}

void replaceFile(const std::string& path, std::string_view content, FileWriter& writer) {
    if (!isWholePath(path))
        throw PlatformError(createErrorMessage(path, EINVAL));
    // Links are followed so that the rename replaces the file they lead to, and the link itself
    // stays in place.
    const std::string target = resolveLinks(path);

    struct stat old {};
    bool exists = false;
    // The file is opened read-only only to lock it. If this open fails, the file may still exist,
    // so stat checks for it.
    FileDescriptor lock(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (lock.valid()) {
        if (::fstat(lock.get(), &old) != 0)
            throw PlatformError(createErrorMessage(path, errno));
        if (!S_ISREG(old.st_mode))
            throw PlatformError(createErrorMessage(path, notRegularFileError(old)));
        // No other Rotaplan may be reading or writing it meanwhile, as with an unshared open.
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
            throw PlatformError(createErrorMessage(path, errno));
        exists = true;
    } else if (::stat(target.c_str(), &old) == 0) {
        exists = true;
        if (!S_ISREG(old.st_mode))
            throw PlatformError(createErrorMessage(path, notRegularFileError(old)));
    }

    std::string tempPath;
    int tempError = 0;
    FileDescriptor temp = createTemporary(target, tempPath, tempError);
    if (!temp.valid()) {
        // With no existing file to rewrite in place, the failure to create the temporary is the
        // error reported.
        if (!exists)
            throw PlatformError(createErrorMessage(path, tempError));
        rewriteInPlace(path, target, content, writer);
        return;
    }

    auto discard = [&] {
        temp.reset();
        ::unlink(tempPath.c_str());
    };
    // The replacement takes the old file's permission bits and, when running as root, its owner
    // and group.
    if (exists) {
        ::fchmod(temp.get(), old.st_mode & 07777);
        // Only root can give the file back to its owner; for anyone else it is theirs already.
        if (::geteuid() == 0 && ::fchown(temp.get(), old.st_uid, old.st_gid) != 0) {
        }
    }
    // The temporary is synced and closed before the rename, so the name never points at partly
    // written content. A failing close also counts as a failure, and the temporary is then
    // removed.
    if (!writeAll(writer, temp.get(), content) || writer.sync(temp.get()) != 0 ||
        ::close(temp.release()) != 0) {
        discard();
        throw PlatformError(kStreamWriteError);
    }
    // rename swaps the target in one step. On failure the temporary is removed and the old file is
    // left as it was.
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        int error = errno;
        discard();
        throw PlatformError(createErrorMessage(path, error));
    }
    syncFolder(target);
}

} // namespace rotaplan::fs
