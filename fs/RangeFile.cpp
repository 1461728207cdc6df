#include "fs/RangeFile.h"

#include "fs/AccessError.h"
#include "fs/FileSystem.h"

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
    return readUpTo(data, size, [&](char* at, std::size_t count, std::size_t done) {
        return readDescriptorAt(fd_.get(), at, count, offset + done);
    });
}

} // namespace rotaplan::fs
