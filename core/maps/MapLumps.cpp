/*
 * Reads a map file's header: its version word, then the place of each lump, kept only when it lies
 * inside the file; any problem stops the read and leaves every lump missing.
 */
#include "core/maps/MapLumps.h"

#include <algorithm>

namespace rotaplan {

namespace {

constexpr std::int32_t kGoldSrcVersion = 30;

} // namespace

std::string readFileBytes(FileRanges& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    bytes.resize(file.read(offset, bytes.data(), size));
    return bytes;
}

MapHeader readMapHeader(FileRanges& file) {
    MapHeader header;
    header.fileSize = file.size();
    // Asks for no more than the file holds, so a short file reads short.
    const std::string bytes = readFileBytes(
        file, 0,
        static_cast<std::size_t>(std::min<std::uint64_t>(header.fileSize, kMapHeaderSize)));
    if (bytes.size() < 4) {
        header.problem = bytes.empty() ? "the file is empty" : "the file is cut short";
        return header;
    }
    header.version = static_cast<std::int32_t>(littleEndian32(bytes, 0));
    // Checked before the full length, so a 10-byte file starting with version 29 is told as
    // version 29, not as cut short.
    if (header.version != kGoldSrcVersion) {
        header.problem = "not a GoldSrc map (BSP version " + std::to_string(header.version) + ")";
        return header;
    }
    if (bytes.size() < kMapHeaderSize) {
        header.problem = "the file is cut short";
        return header;
    }
    for (std::size_t i = 0; i < kMapLumpCount; ++i) {
        const auto offset = static_cast<std::int32_t>(littleEndian32(bytes, 4 + i * 8));
        const auto length = static_cast<std::int32_t>(littleEndian32(bytes, 8 + i * 8));
        // A negative offset or length is refused and the 64-bit sum can't wrap; a lump ending
        // exactly at the file's end is kept.
        if (offset >= 0 && length >= 0 &&
            static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) <=
                header.fileSize)
            header.lumps[i] =
                LumpPlace{static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(length)};
    }
    return header;
}

} // namespace rotaplan
