#include "fs/FileIo.h"

#include "fs/AccessError.h"
#include "fs/FileIoInternals.h"
#include "fs/FileSystem.h"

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

int closeDescriptor(int fd) { return _close(fd); }

long readDescriptor(int fd, char* data, std::size_t size) { return _read(fd, data, chunk(size)); }

bool seekToStart(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

bool reserveRoom(int fd, std::size_t size) {
    // Growing the file writes zeros to its new end, which takes the room on the disk.
    const long long length = _filelengthi64(fd);
    return length >= 0 && (static_cast<unsigned long long>(length) >= size ||
                           _chsize_s(fd, static_cast<long long>(size)) == 0);
}

bool truncateTo(int fd, std::size_t size) {
    return _chsize_s(fd, static_cast<long long>(size)) == 0;
}

const int kFileNotFoundError = ERROR_FILE_NOT_FOUND;
const int kInvalidNameError = ERROR_INVALID_NAME;

bool isMissingFileError(int code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

long writeDescriptor(int fd, const char* data, std::size_t size) {
    return _write(fd, data, chunk(size));
}

int syncDescriptor(int fd) { return _commit(fd); }

FileStamp stampOf(int fd) {
    BY_HANDLE_FILE_INFORMATION info{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return {};
    auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return {true, info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
            join(info.nFileSizeHigh, info.nFileSizeLow),
            static_cast<std::int64_t>(
                join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime))};
}

// Others may read the file meanwhile but not write it; the open fails while one writes it.
FileDescriptor openForReading(const std::string& path, std::size_t& size, int& error,
                              ReadLock lock) {
    FileDescriptor fd(
        openShared(path, _O_RDONLY, lock == ReadLock::Shared ? _SH_DENYWR : _SH_DENYNO, error));
    long long length = 0;
    if (fd.valid() && !isRegularFile(fd.get(), length)) {
        error = ERROR_INVALID_PARAMETER;
        return FileDescriptor();
    }
    size = static_cast<std::size_t>(length);
    return fd;
}

struct Replacement::State {
    std::string path;
    FileDescriptor file;
    long long oldSize = 0;
    FileDescriptor temp;
    std::string tempPath;
    FileStamp committed;
};

// A link in the path's place is replaced by the file itself: links to files are rare on Windows.
// Unshared, as the save's own open: this fails while another program has the file open, and for
// a read-only file or a folder; it keeps others out until the new file is in place.
Replacement::Replacement(const std::string& path) : state_(std::make_unique<State>()) {
    state_->path = path;
    int error = 0;
    state_->file = FileDescriptor(openShared(path, _O_RDWR, _SH_DENYRW, error));
    if (state_->file.valid()) {
        if (!isRegularFile(state_->file.get(), state_->oldSize))
            throw AccessError(createErrorMessage(path, ERROR_INVALID_PARAMETER));
    } else if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        throw AccessError(createErrorMessage(path, error));
    }
}

Replacement::~Replacement() { discardTemporary(); }

FileDescriptor& Replacement::file() { return state_->file; }

std::size_t Replacement::fileSize() const { return static_cast<std::size_t>(state_->oldSize); }

// Created exclusively under an unpredictable name.
FileDescriptor& Replacement::createTemporary(int& error) {
    State& s = *state_;
    const std::string folder = folderPart(s.path);
    const std::string name = s.path.substr(folder.size());
    for (int attempt = 0; attempt < 16 && !s.temp.valid(); ++attempt) {
        s.tempPath = folder + temporaryNameFor(name);
        s.temp = FileDescriptor(
            openShared(s.tempPath, _O_WRONLY | _O_CREAT | _O_EXCL, _SH_DENYRW, error));
        if (!s.temp.valid() && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!s.temp.valid())
        s.tempPath.clear();
    return s.temp;
}

void Replacement::discardTemporary() {
    State& s = *state_;
    s.temp.reset();
    if (!s.tempPath.empty())
        DeleteFileA(s.tempPath.c_str());
    s.tempPath.clear();
}

// The file is let go before the rename, which the unshared handle would otherwise block, so
// nothing is left open to write in place.
bool inPlaceAfterRefusedRename(int) { return false; }

int Replacement::commit() {
    State& s = *state_;
    if (s.file.valid())
        keepAttributes(s.path, s.tempPath);
    s.file.reset();
    if (!MoveFileExA(s.tempPath.c_str(), s.path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return static_cast<int>(GetLastError());
    s.tempPath.clear();
    int error = 0;
    const FileDescriptor renamed(openShared(s.path, _O_RDONLY, _SH_DENYNO, error));
    s.committed = renamed.valid() ? stampOf(renamed.get()) : FileStamp{};
    return 0;
}

FileStamp Replacement::committedStamp() const { return state_->committed; }

} // namespace rotaplan::fs
