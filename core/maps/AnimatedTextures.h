#pragma once

#include "core/maps/MapFile.h"

#include <string>
#include <vector>

namespace rotaplan {

// Textures named +0wall, +1wall... (and -0.. for random tiling) play in turn, +A.. +J as the
// alternate set. The engine links each set when it loads the map (Mod_LoadTextures) and stops at
// a second character that is no frame, or a frame missing below the highest: gives its message,
// "the server stops (...)", for the first such texture; empty when every set is whole.
std::string animationError(const std::vector<MapTexture>& textures);

} // namespace rotaplan
