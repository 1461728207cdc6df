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
// The largest memory a dedicated server ever takes for its hunk: no lump larger loads.
inline constexpr std::uint64_t kLargestLump = 128 * 1024 * 1024;

struct MapTexture {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool fromWad = false; // no pixels of its own (its first mip offset is 0): they come from a WAD

    bool operator==(const MapTexture&) const = default;
};

struct MapFileContents {
    // Each fault that stops the server, as a message; with a header that isn't sound, the only
    // one, and nothing else is read.
    std::vector<std::string> errors;
    bool entitiesRead = false; // the header is sound and so is the entities lump
    std::string entities;      // up to its NUL
    std::vector<MapTexture> textures;
    std::uint64_t models = 0; // the world and each of its brush models
};

// Throws what the file's reads throw.
MapFileContents readMapFile(FileRanges& file);

// Asks for the ranges readMapFile will read of the file, with the header read now: a pass over
// many maps starts the next ones' reads while it works on one. Throws what the reads throw.
void prefetchMapFile(FileRanges& file);

} // namespace rotaplan
