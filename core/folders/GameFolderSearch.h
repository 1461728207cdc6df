#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// The library folders that a Steam libraryfolders.vdf lists, in the file's order: the "path" of
// each numbered library, or in the older layout the numbered value itself.
std::vector<std::string> steamLibraryFolders(std::string_view vdf);

// Where the game folder usually lies under the home folder, in the order they are tried: the
// Steam installations (~/.steam/steam, ~/.local/share/Steam), the libraries their
// steamapps/libraryfolders.vdf list, then the dedicated server's places (~/hlds,
// ~/Steam). Reads those few library lists and nothing else; no folder is walked.
std::vector<std::string> likelyGameFolders(const std::string& home);

// The first of likelyGameFolders that passes the game folder check; empty when none does or
// the home folder is not known.
std::string findGameFolder(const std::string& home);

} // namespace rotaplan
