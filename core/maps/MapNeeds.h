#pragma once

#include "core/maps/MapFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// What a map needs of the server as it spawns, worked out once from its file alone: the WADs
// its textures come from, the models, sprites and sounds its entities load, its sky, and what
// it takes of the server's model slots and entities. The faults the engine stops at on the way
// come with it; whether each file is there is for the caller to find.

inline constexpr std::size_t kModelSlots = 512;    // MAX_MODELS
inline constexpr std::size_t kModelNameLimit = 63; // Mod_FindName keeps a name's first 63 bytes
// A map naming more files than this is far past every limit of the server: no more are listed.
inline constexpr std::size_t kNeedsLimit = 4096;

// A file that an entity names.
struct NamedFile {
    std::string name;    // as the engine opens it: a model's cut to kModelNameLimit
    std::string written; // as the map writes it
    std::string className;
    std::string key;
    std::size_t entity = 0; // its number in the entity text, from 0
};

// One entry of the world's wad key.
struct WadEntry {
    std::string written; // the entry as the key writes it
    std::string opened;  // the file the engine opens for it: jungle.wad, or jungle_v1.1
};

struct MapNeeds {
    bool texturesFromWads = false; // a texture of the map has no pixels of its own
    bool wadKey = false;
    std::vector<WadEntry> wads; // those the engine opens, in its order; decal WADs left out
    // Models and sprites the server loads for the map beyond the game's own, each once as the
    // engine counts its slots: without regard to letter case, models/a.mdl and models\a.mdl two.
    std::vector<NamedFile> models;
    std::vector<NamedFile> sounds;
    std::string sky;
    std::uint64_t brushModels = 0; // the world and each of its brush models
    std::size_t gameModels = 0;    // the game's own precaches, and those its classes add
    // Entities that spawn on a multiplayer server, beyond the world.
    std::size_t entities = 0;
    bool complete = true; // false when more than kNeedsLimit files were named

    // Slot 0 stays empty; then the world and its brush models, the game's, the map's.
    std::uint64_t modelSlots() const { return 1 + brushModels + gameModels + models.size(); }
};

struct MapReading {
    MapNeeds needs;
    // Where the server stops as it spawns the map, each as a message.
    std::vector<std::string> errors;
};

// The needs of the map whose file reads as `contents` (its errors are not repeated).
MapReading readMapNeeds(const MapFileContents& contents);

// The files the engine opens for a world's wad key (TEX_InitFromWad).
std::vector<WadEntry> wadFiles(std::string_view key);

} // namespace rotaplan
