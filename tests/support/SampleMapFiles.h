/*
 * Builds the byte images of test maps with mapFileBytes from a MapDescription per map: the sample
 * game folder's maps under their file names, and the map reader's fuzz seeds, which start from one
 * full map and each change one thing.
 */
#pragma once

#include "tests/support/MapFileWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace rotaplan::testing {

using NamedFiles = std::vector<std::pair<std::string, std::string>>;

// The maps of the sample game folder: tiny maps made here, none taken from a game. ice_works is
// broken on purpose: its textures come from a WAD that the folder lacks.
inline NamedFiles sampleMapFiles() {
    const std::vector<MapDescription::Texture> ownTextures = {{"floor", 16, 16, false, false},
                                                              {"wall", 32, 16, false, false}};
    // Each map gets a worldspawn whose message is `title`, with any `more` keys placed inside it
    // before its closing brace, a player start at 0 0 16, the two own textures and two models.
    auto map = [&](const std::string& title, const std::string& more = "") {
        MapDescription description;
        description.entities = "{\n\"classname\" \"worldspawn\"\n\"message\" \"" + title + "\"\n" +
                               more +
                               "}\n{\n\"classname\" \"info_player_start\"\n"
                               "\"origin\" \"0 0 16\"\n}\n";
        description.textures = ownTextures;
        description.models = 2;
        return mapFileBytes(description);
    };
    MapDescription broken;
    // This worldspawn names a WAD by a backslashed path, and the map's one texture is flagged the
    // way full's "wad" texture is, unlike the own ones.
    broken.entities = "{\n\"classname\" \"worldspawn\"\n\"message\" \"Ice Works\"\n"
                      "\"wad\" \"\\\\sierra\\\\cstrike\\\\ice_works.wad\"\n}\n";
    broken.textures = {{"ice", 16, 16, true, false}};
    // The names mix letter case, an upper-case extension and a leading dot.
    return {
        {".secret_base.bsp", map("Secret Base")},  {"ARENA2.BSP", map("Arena 2")},
        {"Office_Tower.bsp", map("Office Tower")}, {"Summit_Station.bsp", map("Summit Station")},
        {"canyon_pass.bsp", map("Canyon Pass")},   {"dust_valley.bsp", map("Dust Valley")},
        {"frost_bite.bsp", map("Frost Bite")},     {"harbor_run.bsp", map("Harbor Run")},
        {"ice_works.bsp", mapFileBytes(broken)},   {"lumber_mill.bsp", map("Lumber Mill")},
        {"night_market.bsp", map("Night Market")}, {"rail_yard.bsp", map("Rail Yard")},
    };
}

// Seeds of the map reader's fuzz target: a sound map and one of each fault it reads.
inline NamedFiles mapFuzzSeeds() {
    MapDescription full;
    full.entities = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"a.wad;b.wad\"\n}\n"
                    "{\n\"classname\" \"cycler\"\n\"model\" \"models/a.mdl\"\n}\n";
    // One texture of each kind: flagged like a WAD's, one with only `missing` set, and one the map
    // holds.
    full.textures = {
        {"wad", 16, 16, true, false}, {.missing = true}, {"own", 32, 16, false, false}};
    full.models = 3;
    // Each seed below copies full and changes one thing: odd its texture size and one lump length,
    // cut its length at 200 bytes.
    MapDescription odd = full;
    odd.textures = {{"odd", 24, 16, false, false}};
    odd.lumpLengths = {{1, 30}};
    MapDescription cut = full;
    cut.cutAt = 200;
    MapDescription unparsed;
    // Worldspawn is never closed, and a second brace holds a key with no value.
    unparsed.entities = "{\n\"classname\" \"worldspawn\"\n{ \"key\" }";
    MapDescription quake;
    // Only the version differs from a default description.
    quake.version = 29;
    return {
        {"full", mapFileBytes(full)},   {"odd_sizes", mapFileBytes(odd)},
        {"cut", mapFileBytes(cut)},     {"unparsed", mapFileBytes(unparsed)},
        {"quake", mapFileBytes(quake)}, {"html", "<!DOCTYPE html><html></html>"},
    };
}

} // namespace rotaplan::testing
