#pragma once

#include <string>

namespace rotaplan {

// Paths inside a game folder: the folder text followed by a fixed literal, nothing added,
// removed or tested.
std::string cycleFilePath(const std::string& folder);
std::string mapsFolderPath(const std::string& folder);
std::string scanFolderPath(const std::string& folder);
inline constexpr const char* kMapMask = "*.bsp";

// The game folder check: the text ends in "cstrike" (byte for byte), its mapcycle.txt is a
// file and its maps is a folder, tested in that order.
bool isGameFolder(const std::string& folder);

} // namespace rotaplan
