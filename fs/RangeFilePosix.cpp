/*
 * POSIX half of RangeFile: positioned reads and read-ahead hints on an open descriptor.
 */
#include "fs/RangeFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace rotaplan::fs {

long readDescriptorAt(int fd, char* data, std::size_t size, std::uint64_t offset) {
    // pread leaves the descriptor's offset unchanged.
    return static_cast<long>(::pread(fd, data, size, static_cast<off_t>(offset)));
}

void prefetchDescriptor(int fd, std::uint64_t offset, std::uint64_t size) {
    ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(size), POSIX_FADV_WILLNEED);
}

} // namespace rotaplan::fs
