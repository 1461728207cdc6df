#pragma once

#include "core/folders/GameFolder.h"
#include "core/maps/MapFileCheck.h"
#include "core/maps/MapNeeds.h"
#include "core/maps/MapPlanFiles.h"
#include "core/rotation/RotationCheck.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// Everything the program tells of one map of a game folder: its facts and plan from its file,
// the files it needs and where the server finds them, what it takes of the server's model
// slots, the rotation's lines that name it, and what the check finds in them and in its files.

// A map of a game folder.
struct MapLocation {
    std::string name;
    std::string path; // its file, as the folder's calls take it: cstrike/maps/de_x.bsp
};

// The map that `given` names in the folder: a map's name (de_dust2), or its file's path inside
// the game folder (maps/de_dust2.bsp, or de_dust2.bsp for one in maps), which may start with the
// folder's address. Nothing when it names no map file there.
std::optional<MapLocation> mapLocation(const GameFolder& folder, std::string_view given);

struct MapInfo {
    MapLocation map;
    std::string file; // the map file as messages name it
    // The facts and plan, and the overview when it was asked for.
    MapPlanFiles plan;
    // In the order the check finds them.
    std::vector<NeededFile> needs;
    // What the map takes of the server; nothing when its file can't be read that far.
    std::optional<MapNeeds> reading;
    // The lines of mapcycle.txt whose entry the server plays as this map, in order.
    std::vector<std::size_t> rotationLines;
    // The check's findings on those lines, then those of the map file and the files beside it,
    // as the check words them.
    std::vector<Finding> findings;
    // Why the rotation was not read: the folder has no mapcycle.txt, or it can't be read.
    std::string rotationProblem;
};

// Reads the map's file and whatever it needs of the folder; with `overview`, the overview the
// folder has for it. Throws what the folder throws when it opens the map's file.
MapInfo readMapInfo(GameFolder& folder, const MapLocation& map, bool overview);

} // namespace rotaplan
