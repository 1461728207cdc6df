#pragma once

#include "tests/support/MapGeometryWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace rotaplan::testing {

// A map with known geometry and entities, seen from above: a ground floor 2048 x 1024 at height
// 0, a crate whose top is at 128 and a pool at -32; a sky ceiling, a clip brush's and a
// trigger's tops and a sky pit that no player sees. Two terrorist spawns in the south-west, three
// counter-terrorist spawns in the north-east, a bomb site and a terrorists' buy zone as brush
// entities, a hostage without rescue zones.
inline MapGeometryDescription planTestMap() {
    MapGeometryDescription map;
    GeometryModel world;
    world.faces.push_back(floorFace(-1024, -512, 1024, 512, 0));
    for (GeometryFace& face : boxFaces({256, -256, 0}, {768, 256, 128}, "crate"))
        world.faces.push_back(std::move(face));
    world.faces.push_back(floorFace(-256, -384, 0, -128, -32, "!water"));
    world.faces.push_back(ceilingFace(-1024, -512, 1024, 512, 256, "sky"));
    world.faces.push_back(floorFace(-1024, -512, -768, -256, -64, "sky"));
    world.faces.push_back(floorFace(-128, 128, 128, 384, 200, "CLIP"));
    world.faces.push_back(floorFace(0, 0, 64, 64, 100, "aaatrigger"));
    map.models.push_back(std::move(world));
    GeometryModel bombSite;
    bombSite.faces = boxFaces({-768, 128, 0}, {-512, 384, 96}, "aaatrigger");
    map.models.push_back(std::move(bombSite));
    GeometryModel buyZone;
    buyZone.faces = boxFaces({-1024, -512, 0}, {-768, -256, 128}, "aaatrigger");
    map.models.push_back(std::move(buyZone));
    map.map.entities =
        "{\n\"classname\" \"worldspawn\"\n\"wad\" \"plan.wad\"\n}\n"
        "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"-900 -400 36\"\n}\n"
        "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"-850 -400 36\"\n}\n"
        "{\n\"classname\" \"info_player_start\"\n\"origin\" \"900 400 36\"\n}\n"
        "{\n\"classname\" \"info_player_start\"\n\"origin\" \"850 400 36\"\n}\n"
        "{\n\"classname\" \"info_player_start\"\n\"origin\" \"800 400 36\"\n}\n"
        "{\n\"classname\" \"func_bomb_target\"\n\"model\" \"*1\"\n}\n"
        "{\n\"classname\" \"func_buyzone\"\n\"model\" \"*2\"\n\"team\" \"1\"\n}\n"
        "{\n\"classname\" \"hostage_entity\"\n\"origin\" \"0 300 0\"\n}\n";
    return map;
}

// Seeds of the plan's fuzz target: the test map, and the same map cut short, with an edge past
// its vertices and with its world's faces past the faces lump; an overview's description.
inline std::vector<std::pair<std::string, std::string>> mapPlanFuzzSeeds() {
    const std::string map = mapGeometryBytes(planTestMap());
    std::string cut = map.substr(0, lumpOffset(map, 13) + 10);
    std::string edgePast = map;
    putLittleEndian32(edgePast, lumpOffset(map, 12) + 4, 0xFFFFFFFFu);
    std::string facesPast = map;
    putLittleEndian32(facesPast, lumpOffset(map, 14) + 60, 0x7FFFFFFFu);
    const std::string overview =
        "global\n{\n\tZOOM\t1.2\n\tORIGIN\t256 -512 0\n\tROTATED\t1\n}\n"
        "layer\n{\n\tIMAGE\t\"overviews/de_plan.bmp\"\n\tHEIGHT\t-256\n}\n";
    return {{"plan", map},
            {"cut", cut},
            {"edge_past", edgePast},
            {"faces_past", facesPast},
            {"overview", overview}};
}

} // namespace rotaplan::testing
