#pragma once

#include <string>
#include <string_view>

namespace rotaplan {

// The names of the game's files. The server chooses them, not the program: every path and
// message that names one of them takes it from here.

// The game's folder, which holds the rotation and the maps.
inline constexpr char kGameFolder[] = "cstrike";
// The rotation, in the game folder.
inline constexpr char kCycleFile[] = "mapcycle.txt";
// The folder of the map files, in the game folder.
inline constexpr char kMapsFolder[] = "maps";
// The map files in it, and the extension the server adds to a map's name to open its file.
inline constexpr char kMapMask[] = "*.bsp";
inline constexpr std::string_view kMapFileSuffix = std::string_view(kMapMask).substr(1);

// A file of the maps folder, by its path from the game folder: "maps/de_dust2.res".
inline std::string mapsFolderFile(std::string_view file) {
    return std::string(kMapsFolder).append("/").append(file);
}

// The file the server opens for a map, by its path from the game folder: "maps/de_dust2.bsp".
inline std::string mapFileOf(std::string_view map) {
    return mapsFolderFile(std::string(map).append(kMapFileSuffix));
}

} // namespace rotaplan
