#include "fs/RangeFile.h"

#include "fs/AccessError.h"
#include "fs/FileSystem.h"

#include <cerrno>

namespace rotaplan::fs {

RangeFile::RangeFile(const std::string& path) {
    if (!holdsNoNul(path))
        throw AccessError(openErrorMessage(path, kFileNotFoundError));
    std::size_t size = 0;
    int error = 0;
    // Map files are read as the game server reads them, whatever another program holds.
    fd_ = openForReading(path, size, error, ReadLock::None);
    if (!fd_.valid())
        throw AccessError(openErrorMessage(path, error));
    size_ = size;
}

std::size_t RangeFile::read(std::uint64_t offset, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const long n = readDescriptorAt(fd_.get(), data + done, size - done, offset + done);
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

} // namespace rotaplan::fs
