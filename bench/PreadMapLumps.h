#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// The anchor of the map benchmarks: a map's header and the lumps named, each read whole with
// pread into `buffer` and nothing done with them. False when the file can't be read.
inline bool preadMapLumps(const std::string& path, std::initializer_list<std::size_t> lumps,
                          std::vector<char>& buffer) {
    auto field = [](const char* header, std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 4; i-- > 0;)
            value = (value << 8) | static_cast<unsigned char>(header[at + i]);
        return value;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char header[124];
    bool read = fd >= 0 && ::pread(fd, header, sizeof header, 0) == sizeof header;
    for (const std::size_t lump : lumps) {
        if (!read)
            break;
        buffer.resize(field(header, 8 + 8 * lump));
        read = ::pread(fd, buffer.data(), buffer.size(), field(header, 4 + 8 * lump)) >= 0;
    }
    if (fd >= 0)
        ::close(fd);
    return read;
}
