#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// AMX Mod X, a server plugin that reads the rotation itself: its nextmap plugin picks the next
// map from mapcycle.txt at every map change, and its map votes offer the maps of its maps.ini.

// A map name as a plugin reads it from a line, before it asks the engine for the map.
struct ListedName {
    std::string name;
    // Numbered from 1 as the cycle file's load splits lines.
    std::size_t line = 0;

    bool operator==(const ListedName&) const = default;
};

// Whether configs/plugins.ini loads the plugin: a line that names it first, before any `;`,
// and does not say "disabled" after it.
bool loadsPlugin(std::string_view pluginsIni, std::string_view plugin);

// The rotation as nextmap reads it: each line whole, split at LF, a CR before it dropped, cut
// to 31 bytes; a line that does not start with an ASCII letter or digit is skipped unread.
std::vector<ListedName> nextmapNames(std::string_view cycleText);

// maps.ini as the map votes read it: the first word of each line, a quoted part of it with its
// blanks and without its quotes; lines that start with `;` are comments, and so are words that
// start with `;` or `//`.
std::vector<ListedName> mapsIniNames(std::string_view mapsIni);

} // namespace rotaplan
