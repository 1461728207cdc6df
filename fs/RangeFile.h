#pragma once

#include "fs/FileIoInternals.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rotaplan::fs {

// Given by each system's half: posix_fadvise(POSIX_FADV_WILLNEED) where there is one.
void prefetchDescriptor(int fd, std::uint64_t offset, std::uint64_t size);

// A regular file opened for reading parts of it, where a whole read would cost too much.
class RangeFile {
public:
    // Throws AccessError with the open error; what is not a regular file is refused too.
    explicit RangeFile(const std::string& path);

    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // Reads up to `size` bytes from `offset`: fewer only where the file ends. Throws
    // AccessError("Stream read error").
    std::size_t read(std::uint64_t offset, char* data, std::size_t size);
    // Asks the system to start reading the range now, for a read() to come.
    void prefetch(std::uint64_t offset, std::uint64_t size) {
        prefetchDescriptor(fd_.get(), offset, size);
    }

private:
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
};

// Given by each system's half, as pread(2): -1 with errno set on failure.
long readDescriptorAt(int fd, char* data, std::size_t size, std::uint64_t offset);

} // namespace rotaplan::fs
