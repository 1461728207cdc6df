#pragma once

#include "fs/AccessError.h"
#include "fs/FileIo.h"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

// The parts of FileIo that both systems share, on descriptors of the C runtime, and the few
// primitives each system's half gives them.

namespace rotaplan::fs {

// The system's error codes for a name that names no file and for one it cannot take.
extern const int kFileNotFoundError;
extern const int kInvalidNameError;
// Whether the code says that the file, or a folder on its path, does not exist.
bool isMissingFileError(int code);

// Given by each system's half, as the POSIX calls of the same names: -1 with errno set on failure.
int closeDescriptor(int fd);
long readDescriptor(int fd, char* data, std::size_t size);
long writeDescriptor(int fd, const char* data, std::size_t size);
int syncDescriptor(int fd);
bool seekToStart(int fd);
// Gives the first `size` bytes room on the disk, growing the file if it is shorter; the file
// position stays.
bool reserveRoom(int fd, std::size_t size);
bool truncateTo(int fd, std::size_t size);
FileStamp stampOf(int fd);

// Reads into `data` until it holds `size` bytes or the file ends, through interruptions.
// `read(at, count, done)` is one read of the system's, `done` the bytes read before it. A failed
// read throws AccessError("Stream read error").
template <class Read> std::size_t readUpTo(char* data, std::size_t size, Read&& read) {
    std::size_t done = 0;
    while (done < size) {
        const long n = read(data + done, size - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw AccessError("Stream read error");
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0)
            closeDescriptor(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Whether a read keeps out another Rotaplan's save, or, like the game server's own reads of its
// files, takes no lock and opens whatever another program does with the file.
enum class ReadLock { Shared, None };

// Opens a regular file for reading; with ReadLock::Shared a save in another Rotaplan process
// makes the open fail instead of letting it read a file being replaced. Invalid, with the
// system's error code, when it cannot; `size` is the file's size when it opened.
FileDescriptor openForReading(const std::string& path, std::size_t& size, int& error,
                              ReadLock lock = ReadLock::Shared);

// The file a save replaces, held so that no other Rotaplan reads or writes it meanwhile, and the
// new file made beside it. Each system's half defines it.
class Replacement {
public:
    // Opens the file when it exists. Throws the create error when it exists but cannot be
    // replaced (not a regular file, read-only, locked).
    explicit Replacement(const std::string& path);
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    // Removes the new file if it was not renamed.
    ~Replacement();

    // The old file, invalid when there is none yet, and its size.
    FileDescriptor& file();
    std::size_t fileSize() const;

    // Makes the new file beside the old one, carrying everything of the old one that others can
    // see; invalid, with the system's error code, when none can be made or when it could not
    // carry it all (then the old file is written in place).
    FileDescriptor& createTemporary(int& error);
    void discardTemporary();
    // Puts the flushed and closed new file in the old one's place: 0, or the system's error code.
    int commit();
    // The stamp of the file in the old one's place after commit().
    FileStamp committedStamp() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Replaces the file by a new one renamed over it, never in place: false, with the file
// untouched, when no new file can be made beside it or the rename is refused.
bool replaceFileByRename(const std::string& path, const ContentPieces& content);

// Whether the old file can still be written in place after the rename over it was refused
// with this error code: the name cannot be replaced, but the file itself can be written.
bool inPlaceAfterRefusedRename(int error);

// A fresh, unpredictable name for the file a save writes beside the file named `name`.
std::string temporaryNameFor(const std::string& name);
// Whether `candidate` is a name that temporaryNameFor(name) gives.
bool isTemporaryNameFor(const std::string& name, const std::string& candidate);

} // namespace rotaplan::fs
