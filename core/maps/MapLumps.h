#pragma once

#include "core/folders/FileRanges.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace rotaplan {

// The header of a GoldSrc map file: its version and where each of its fifteen lumps lies. What
// the header claims is measured against the file's real size before anything else is read.

enum class MapLump : std::size_t {
    Entities = 0,
    Planes = 1,
    Textures = 2,
    Vertices = 3,
    Visibility = 4,
    Nodes = 5,
    Texinfo = 6,
    Faces = 7,
    Lighting = 8,
    Clipnodes = 9,
    Leafs = 10,
    Marksurfaces = 11,
    Edges = 12,
    Surfedges = 13,
    Models = 14,
};
inline constexpr std::size_t kMapLumpCount = 15;
inline constexpr std::size_t kMapHeaderSize = 4 + kMapLumpCount * 8;

struct LumpPlace {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct MapHeader {
    std::uint64_t fileSize = 0;
    std::int32_t version = 0;
    // Why the file has no header to go by: empty, cut short or of another version. The lumps
    // are then all missing.
    std::string problem;
    // Each lump that lies inside the file; nothing for one that claims bytes past its end.
    std::array<std::optional<LumpPlace>, kMapLumpCount> lumps;

    const std::optional<LumpPlace>& lump(MapLump which) const {
        return lumps[static_cast<std::size_t>(which)];
    }
};

// Reads the header alone. Throws what the file's reads throw.
MapHeader readMapHeader(FileRanges& file);

// `size` bytes from `offset`, fewer where the file ends.
std::string readFileBytes(FileRanges& file, std::uint64_t offset, std::size_t size);

inline std::uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    }
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

inline std::uint16_t littleEndian16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

} // namespace rotaplan
