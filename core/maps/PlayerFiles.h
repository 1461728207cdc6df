#pragma once

#include "core/folders/GameFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rotaplan {

// A file a player may fetch from the download mirror: its path in the game folder, '/' between,
// in the letter case of the file the server has, and that file's size.
struct PlayerFile {
    std::string path;
    std::uint64_t size = 0;
};

// Every file a player joining may fetch for the maps, each once, that the server has: each map
// file, the entries of its .res that the server sends, and the models, sprites and sounds its
// entities name. A map that can't be read adds its file alone.
std::vector<PlayerFile> playerFiles(GameFolder& folder, const std::vector<std::string>& maps);

} // namespace rotaplan
