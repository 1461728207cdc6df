#include "fs/RangeFile.h"

#include <unistd.h>

namespace rotaplan::fs {

long readDescriptorAt(int fd, char* data, std::size_t size, std::uint64_t offset) {
    return static_cast<long>(::pread(fd, data, size, static_cast<off_t>(offset)));
}

} // namespace rotaplan::fs
