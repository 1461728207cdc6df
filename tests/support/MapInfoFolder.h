#pragma once

#include "tests/support/SamplePlanMaps.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>

namespace rotaplan::testing {

// A game folder for a map's facts, in `root`: the plan's test map as cstrike/maps/de_plan.bsp,
// which also loads a model the game folder has and names a sound that none of the server's
// folders has; its WAD in valve; and a rotation that names it on lines 1 and 3, the second time
// in other letter case.
inline void writeMapInfoFolder(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "cstrike" / "maps");
    std::filesystem::create_directories(root / "cstrike" / "models");
    std::filesystem::create_directories(root / "valve");
    MapGeometryDescription map = planTestMap();
    map.map.entities += "{\n\"classname\" \"cycler\"\n\"model\" \"models/tree.mdl\"\n}\n"
                        "{\n\"classname\" \"ambient_generic\"\n\"message\" \"wind.wav\"\n}\n";
    writeBytes((root / "cstrike/maps/de_plan.bsp").string(), mapGeometryBytes(map));
    writeBytes((root / "cstrike/maps/de_other.bsp").string(), mapFileBytes({}));
    writeBytes((root / "cstrike/models/tree.mdl").string(), modelBytes());
    writeBytes((root / "valve/plan.wad").string(), wadBytes());
    writeBytes((root / "cstrike/mapcycle.txt").string(), "de_plan\r\nde_other\r\nDE_PLAN\r\n");
}

} // namespace rotaplan::testing
