#ifdef _WIN32

#include "FileIo.h"

#include "FileIoInternals.h"
#include "FileSystem.h"
#include "PlatformError.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

// The error codes in the messages are the system's own (GetLastError), as FileSystem expects
// them here, not errno values.

namespace rotaplan::fs {

namespace {

// Opens through the C runtime, so that the descriptor fits FileWriter; `share` becomes the share
// mode of its CreateFileA call. On failure gives -1 and the system's error code.
int openShared(const std::string& path, int flags, int share, int& error) {
    _doserrno = 0;
    int fd = -1;
    if (_sopen_s(&fd, path.c_str(), flags | _O_BINARY | _O_NOINHERIT, share,
                 _S_IREAD | _S_IWRITE) == 0)
        return fd;
    // The runtime refuses on its own, without a system call, only when it has no descriptor free.
    error = _doserrno != 0 ? static_cast<int>(_doserrno) : ERROR_TOO_MANY_OPEN_FILES;
    return -1;
}

// Character devices and pipes open like files; only a file on a disk is read or replaced.
bool isRegularFile(int fd, long long& size) {
    struct _stat64 st {};
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return false;
    size = st.st_size;
    return true;
}

// The folder part of the path, separator kept, so that a name appended lands beside the file.
std::string folderPrefix(const std::string& path) {
    const auto cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A new file beside the target, created exclusively under an unpredictable name.
FileDescriptor createTemporary(const std::string& path, std::string& tempPath, int& error) {
    const std::string folder = folderPrefix(path);
    const std::string name = path.substr(folder.size());
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = folder + temporaryNameFor(name);
        const int fd = openShared(tempPath, _O_WRONLY | _O_CREAT | _O_EXCL, _SH_DENYRW, error);
        if (fd >= 0)
            return FileDescriptor(fd);
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    tempPath.clear();
    return FileDescriptor();
}

// The new file takes the old one's hidden and system marks; its access rights are those the
// folder gives new files, not the old file's own.
void keepAttributes(const std::string& path, const std::string& tempPath) {
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD old = GetFileAttributesA(path.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && (old & kKept) != 0)
        SetFileAttributesA(tempPath.c_str(), (old & kKept) | FILE_ATTRIBUTE_ARCHIVE);
}

unsigned int chunk(std::size_t size) {
    return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

} // namespace

int closeDescriptor(int fd) {
    return _close(fd);
}

long readDescriptor(int fd, char* data, std::size_t size) {
    return _read(fd, data, chunk(size));
}

bool seekToStart(int fd) {
    return _lseeki64(fd, 0, SEEK_SET) == 0;
}

bool reserveRoom(int fd, std::size_t size) {
    // Growing the file writes zeros to its new end, which takes the room on the disk.
    const long long length = _filelengthi64(fd);
    return length >= 0 && (static_cast<unsigned long long>(length) >= size ||
                           _chsize_s(fd, static_cast<long long>(size)) == 0);
}

bool truncateTo(int fd, std::size_t size) {
    return _chsize_s(fd, static_cast<long long>(size)) == 0;
}

long FileWriter::write(int fd, const char* data, std::size_t size) {
    return _write(fd, data, chunk(size));
}

int FileWriter::sync(int fd) {
    return _commit(fd);
}

std::string readWholeFile(const std::string& path) {
    if (!isWholePath(path))
        throw PlatformError(openErrorMessage(path, ERROR_FILE_NOT_FOUND));
    // Others may read the file meanwhile but not write it; the open fails while one writes it.
    int error = 0;
    FileDescriptor fd(openShared(path, _O_RDONLY, _SH_DENYWR, error));
    if (!fd.valid())
        throw PlatformError(openErrorMessage(path, error));
    long long size = 0;
    if (!isRegularFile(fd.get(), size))
        throw PlatformError(openErrorMessage(path, ERROR_INVALID_PARAMETER));
    return readToEnd(fd.get(), static_cast<std::size_t>(size));
}

// A link in the path's place is replaced by the file itself: links to files are rare on Windows.
void replaceFile(const std::string& path, const ContentPieces& content, FileWriter& writer) {
    if (!isWholePath(path))
        throw PlatformError(createErrorMessage(path, ERROR_INVALID_NAME));

    // Unshared, as the save's own open: this fails while another program has the file open, and
    // for a read-only file or a folder; it keeps others out until the new file is in place.
    int error = 0;
    FileDescriptor file(openShared(path, _O_RDWR, _SH_DENYRW, error));
    long long oldSize = 0;
    if (file.valid()) {
        if (!isRegularFile(file.get(), oldSize))
            throw PlatformError(createErrorMessage(path, ERROR_INVALID_PARAMETER));
    } else if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        throw PlatformError(createErrorMessage(path, error));
    }

    std::string tempPath;
    FileDescriptor temp = createTemporary(path, tempPath, error);
    if (!temp.valid()) {
        if (!file.valid())
            throw PlatformError(createErrorMessage(path, error));
        rewriteInPlace(file.get(), static_cast<std::size_t>(oldSize), content, writer);
        return;
    }

    auto discard = [&] {
        temp.reset();
        DeleteFileA(tempPath.c_str());
    };
    fillTemporary(writer, temp, content, discard);
    if (file.valid())
        keepAttributes(path, tempPath);
    file.reset();
    if (!MoveFileExA(tempPath.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = static_cast<int>(GetLastError());
        discard();
        throw PlatformError(createErrorMessage(path, error));
    }
}

} // namespace rotaplan::fs

#endif
