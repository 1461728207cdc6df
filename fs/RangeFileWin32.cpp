#include "fs/RangeFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <io.h>

namespace rotaplan::fs {

// A descriptor of the C runtime has one position: the seek and the read go together, and no
// other reader shares the descriptor.
long readDescriptorAt(int fd, char* data, std::size_t size, std::uint64_t offset) {
    if (_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0)
        return -1;
    return _read(fd, data, static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX)));
}

// Windows reads ahead on its own; there is no hint for one range.
void prefetchDescriptor(int, std::uint64_t, std::uint64_t) {}

} // namespace rotaplan::fs
