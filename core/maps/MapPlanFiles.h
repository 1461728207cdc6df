#pragma once

#include "core/folders/GameFolder.h"
#include "core/maps/MapFacts.h"
#include "core/maps/MapPlan.h"
#include "core/maps/Overview.h"

#include <optional>
#include <string>
#include <vector>

namespace rotaplan {

// What a plan view shows of a map in a game folder: its facts and plan from the map file, and
// the overview the game folder has for it (overviews/<map>.txt and the image it names), whose
// picture is then shown with the marks instead of the plan.
struct MapPlanFiles {
    MapFacts facts;
    MapPlan plan;
    // What could not be read of the map file, as MapGeometry tells it.
    std::vector<std::string> problems;
    std::optional<Overview> overview;
    std::string overviewImage; // the image file's bytes, with an overview
    // Why an overview the folder has is not used.
    std::string overviewProblem;
};

// The map `name` (as the maps list names it) of `mapFile`, a path inside the folder such as
// cstrike/maps/de_x.bsp. Throws what the folder throws for the map file; an overview that can't
// be read is left out, with the reason.
MapPlanFiles readMapPlanFiles(GameFolder& folder, const std::string& mapFile,
                              const std::string& name);
// The same from the map's file opened already; with `overview` false, no overview is looked for.
MapPlanFiles readMapPlanFiles(GameFolder& folder, FileRanges& mapFile, const std::string& name,
                              bool overview);

} // namespace rotaplan
