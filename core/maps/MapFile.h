#pragma once

#include "core/folders/FileRanges.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rotaplan {

// A GoldSrc map file (BSP version 30) as far as the check needs it: the header, the entity
// text, the textures' directory and the count of models. Only the header and the entities,
// textures and models lumps are read, and never a byte outside the file: what the file claims
// is measured against its real size before anything is read or allocated.

inline constexpr std::int32_t kMapVersion = 30;
inline constexpr std::size_t kModelRecordSize = 64;

struct MapTexture {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool fromWad = false; // no pixels of its own: they come from a WAD

    bool operator==(const MapTexture&) const = default;
};

struct MapFileContents {
    // Each fault that stops the server, as a message; with a header that isn't sound, the only
    // one, and nothing else is read.
    std::vector<std::string> errors;
    std::string entities; // up to its NUL
    std::vector<MapTexture> textures;
    std::uint64_t models = 0; // the world and each of its brush models
};

// Throws what the file's reads throw.
MapFileContents readMapFile(FileRanges& file);

} // namespace rotaplan
