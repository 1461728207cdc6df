#pragma once

#include "FileIo.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// The parts of FileIo that both systems share, on descriptors of the C runtime, and the few
// calls each system's half gives them.

namespace rotaplan::fs {

// Given by each system's half.
int closeDescriptor(int fd);
// As read(2): the bytes read, 0 at the end, or -1 with errno set.
long readDescriptor(int fd, char* data, std::size_t size);
bool seekToStart(int fd);
// Gives the first `size` bytes room on the disk, growing the file if it is shorter; the file
// position stays.
bool reserveRoom(int fd, std::size_t size);
bool truncateTo(int fd, std::size_t size);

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
            closeDescriptor(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// False as soon as a write fails or takes nothing.
bool writeAll(FileWriter& writer, int fd, std::string_view content);
bool writeAll(FileWriter& writer, int fd, const ContentPieces& content);

// The size is a hint only: the file is read to its end, however long it has become.
std::string readToEnd(int fd, std::size_t size);

// A fresh, unpredictable name for the file a save writes beside the file named `name`.
std::string temporaryNameFor(const std::string& name);

// Writes the content into the new file beside the target, flushes and closes it. On any failure
// `discard` removes it, and the save fails with "Stream write error" (or what the content threw).
void fillTemporary(FileWriter& writer, FileDescriptor& temp, const ContentPieces& content,
                   const std::function<void()>& discard);

// Writes the content over the file's own bytes, for when no file can be made beside it; a
// failure part-way puts the old bytes back and throws.
void rewriteInPlace(int fd, std::size_t oldSize, const ContentPieces& content, FileWriter& writer);

} // namespace rotaplan::fs
