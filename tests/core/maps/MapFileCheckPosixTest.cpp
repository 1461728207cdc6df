#include "core/check/CheckCommand.h"

#include "tests/support/MapFileWriter.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::MapDescription;
using testing::mapFileBytes;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::writeBytes;
using Files = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

std::string entity(const std::string& className, const Lines& pairs) {
    std::string text = "{\n\"classname\" \"" + className + "\"\n";
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        text += "\"" + pairs[i] + "\" \"" + pairs[i + 1] + "\"\n";
    return text + "}\n";
}

std::string mapWith(const std::string& entities, bool wadTextures = false,
                    std::uint32_t models = 1) {
    MapDescription map;
    map.entities = entities;
    map.textures = {{"wall", 64, 64, !wadTextures ? false : true, false}};
    map.models = models;
    return mapFileBytes(map);
}

const std::string kWorld = entity("worldspawn", {});
const std::string kMap = mapWith(kWorld);

// Everything a map can need, each where the server finds it, in one of the folders it searches.
const std::string kEverything =
    entity("worldspawn", {"wad", "\\\\sierra\\\\half-life\\\\valve\\\\halflife.wad;pldecal.wad;",
                          "skyname", "night"}) +
    entity("cycler", {"model", "models/tree.mdl"}) + entity("func_door", {"model", "*1"}) +
    entity("env_laser", {"texture", "sprites/laser.spr", "EndSprite", "sprites/end.spr"}) +
    entity("func_tank", {"spritesmoke", "sprites/smoke.spr", "spriteflash", "sprites/flash.spr"}) +
    entity("env_shooter", {"shootmodel", "models/glass.mdl", "gibmodel", "models/glass.mdl"}) +
    entity("ambient_generic", {"message", "ambience/wind.wav"}) +
    entity("ambient_generic", {"message", "!HG_ALERT"}) +
    entity("func_button", {"noise", "buttons/b1.wav"}) +
    entity("trigger_once", {"messagesound", "misc/talk.wav"}) +
    entity("env_beam", {"model", "sprites/laser.spr"});

const Files kEverythingFound = {
    {"cstrike/maps/de_a.bsp", mapWith(kEverything, true, 2)},
    {"valve/halflife.wad", "WAD3"},
    {"cstrike_hd/models/tree.mdl", "IDST"},
    {"cstrike/models/glass.mdl", "IDST"},
    {"cstrike/sprites/laser.spr", "IDSP"},
    {"valve/sprites/end.spr", "IDSP"},
    {"cstrike_downloads/sprites/smoke.spr", "IDSP"},
    {"cstrike_addon/sprites/flash.spr", "IDSP"},
    {"cstrike/sound/ambience/wind.wav", "RIFF"},
    {"valve/sound/buttons/b1.wav", "RIFF"},
    {"valve_hd/sound/misc/talk.wav", "RIFF"},
    {"cstrike/gfx/env/nightbk.tga", "sky"},
    {"cstrike/gfx/env/nightdn.tga", "sky"},
    {"cstrike/gfx/env/nightft.tga", "sky"},
    {"cstrike/gfx/env/nightlf.tga", "sky"},
    {"cstrike/gfx/env/nightrt.tga", "sky"},
    {"cstrike/gfx/env/nightup.tga", "sky"},
    {"cstrike/maps/de_a.res",
     "// for download\r\nsound/ambience/wind.wav\r\n\"models/tree.mdl\"\r\n"},
    {"cstrike_downloads/maps/de_a_detail.txt", "wall detail/wood 1.0 1.0\n// none\n"},
    {"cstrike/gfx/detail/wood.tga", "tga"},
    {"cstrike/overviews/de_a.txt", "global\n{\n}\n"},
    {"cstrike/overviews/de_a.bmp", "BM"},
};

struct MapCase {
    const char* name;
    Files files;
    std::string out;
    int status = 1;
    std::string cycle = "de_a\r\n";
    Lines args = {};
};

const std::string kMapFile = "cstrike/maps/de_a.bsp";
const std::string kInRotation = "cstrike/mapcycle.txt:1: note: 'de_a' is in the rotation here\n";
const std::string kSearched = " is in none of the folders the server searches";
// What the rotation's part of every check here says, before the map files' part.
const std::string kReadOnce =
    "cstrike/mapcycle.txt: note: no plugin here reads the rotation again: the server reads it "
    "once, at its first map change, so it plays an edited rotation only after a restart or a "
    "change of mapcyclefile\n";

Files with(Files files, const Files& more) {
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

const MapCase kMapCases[] = {
    {"everything found", kEverythingFound, "", 0},
    {"a map without lists, overview or sky", {{kMapFile, kMap}}, "", 0},
    {"textures of its own need no WAD",
     {{kMapFile, mapWith(entity("worldspawn", {"wad", "gone.wad"}))}},
     "",
     0},
    {"an HTML page",
     {{kMapFile, "<!DOCTYPE html>\n<title>404</title>"}},
     kMapFile +
         ": error: not a GoldSrc map: an HTML page (it starts '<!DO'): the server stops "
         "(\"has wrong version number (1329865020 should be 30)\")\n" +
         kInRotation},
    {"empty, and named on three lines",
     {{kMapFile, ""}, {"cstrike/maps/de_b.bsp", kMap}},
     kMapFile + ": error: not a GoldSrc map: the file is empty\n" +
         "cstrike/mapcycle.txt:1: note: 'de_a' is in the rotation here (and on lines 3, 5)\n",
     1,
     "de_a\r\nde_b\r\nde_a\r\nde_b\r\nde_a\r\n"},
    {"cut short",
     {{kMapFile, mapFileBytes({.cutAt = 210})}},
     kMapFile +
         ": error: cut short: the models lump (64 bytes at 156) runs past the file's end "
         "at 210\n" +
         kInRotation},
    {"a funny lump size",
     {{kMapFile, mapFileBytes({.lumpLengths = {{12, 6}}})}},
     kMapFile +
         ": error: the edges lump's 6 bytes are no whole number of its 4-byte records: "
         "the server stops (\"funny lump size\")\n" +
         kInRotation},
    {"entity text the engine can't parse",
     {{kMapFile, mapWith(kWorld + "{\n\"classname\" \"light\"\n")}},
     kMapFile +
         ": error: its entity text can't be parsed: the server stops (\"ED_ParseEntity: "
         "EOF without closing brace\")\n" +
         kInRotation},
    {"a texture not a multiple of 16",
     {{kMapFile, mapFileBytes({.textures = {{"crate", 24, 16, false, false}}})}},
     kMapFile +
         ": error: texture 'crate' is 24x16, not a multiple of 16: the server stops "
         "(\"Texture crate is not 16 aligned\")\n" +
         kInRotation},
    {"a missing WAD",
     {{kMapFile,
       mapWith(entity("worldspawn", {"wad", "c:\\\\maps\\\\de_a.wad;\\\\valve\\\\halflife.wad"}),
               true)},
      {"valve/halflife.wad", "WAD3"}},
     kMapFile + ": error: WAD 'de_a.wad' (worldspawn's wad, for the textures it holds)" +
         kSearched + ": the server stops (\"couldn't open de_a.wad\")\n" + kInRotation},
    {"missing models and sprites",
     {{kMapFile, mapWith(kWorld + entity("cycler", {"model", "models/gone.mdl"}) +
                         entity("env_beam", {"texture", "sprites/beam.spr"}) +
                         entity("func_tank", {"spriteflash", "sprites\\flash.spr"}) +
                         entity("func_wall", {"texture", "not/a/sprite.spr"}))}},
     kMapFile + ": error: model models/gone.mdl (cycler's model)" + kSearched +
         ": the server stops (\"Mod_LoadModel: models/gone.mdl not found\")\n" + kMapFile +
         ": error: sprite sprites/beam.spr (env_beam's texture)" + kSearched +
         ": the server stops (\"Mod_LoadModel: sprites/beam.spr not found\")\n" + kMapFile +
         ": error: sprite sprites\\\\flash.spr (func_tank's spriteflash)" + kSearched +
         ": the server stops (\"Mod_LoadModel: sprites\\\\flash.spr not found\")\n" + kInRotation},
    {"a model in other letter case",
     {{kMapFile, mapWith(kWorld + entity("cycler", {"model", "Models/Tree.mdl"}))},
      {"cstrike/models/tree.mdl", "IDST"}},
     kMapFile +
         ": warning: model Models/Tree.mdl (cycler's model) is there only in other "
         "letter case, as cstrike/models/tree.mdl: the server stops where its file "
         "system tells letter case, and web servers that serve downloads always do\n" +
         kInRotation},
    {"more model slots than the server has",
     {{kMapFile, mapWith(kWorld, false, 512)}},
     kMapFile +
         ": error: takes 513 of the server's 512 model slots before the game's own (512 "
         "for the world and its brush models, 0 for the models and sprites its entities "
         "name, 1 kept empty): the server stops\n" +
         kInRotation},
    {"model slots close to the limit",
     {{kMapFile, mapWith(kWorld + entity("cycler", {"model", "models/tree.mdl"}), false, 460)},
      {"cstrike/models/tree.mdl", "IDST"}},
     kMapFile +
         ": note: takes 462 of the server's 512 model slots before the game's own (460 "
         "for the world and its brush models, 1 for the models and sprites its entities "
         "name, 1 kept empty): close to the limit\n" +
         kInRotation,
     0},
    {"what players miss",
     {{kMapFile, mapWith(entity("worldspawn", {"skyname", "dusk"}) +
                         entity("ambient_generic", {"message", "ambience/Wind.wav"}) +
                         entity("func_button", {"noise", "buttons/gone.wav"}))},
      {"cstrike/sound/ambience/wind.wav", "RIFF"},
      {"cstrike/gfx/env/duskbk.tga", "sky"},
      {"cstrike/gfx/env/duskdn.tga", "sky"},
      {"cstrike/gfx/env/duskft.tga", "sky"},
      {"cstrike/gfx/env/dusklf.tga", "sky"},
      {"cstrike/gfx/env/duskrt.tga", "sky"},
      {"cstrike/maps/de_a_detail.txt", "// texture detail sx sy\nwall detail/gone 1 1\nfloor\n"},
      {"cstrike/overviews/de_a.txt", "global\n{\n}\n"}},
     kMapFile +
         ": note: sound sound/ambience/Wind.wav (ambient_generic's message) is there only "
         "in other letter case, as cstrike/sound/ambience/wind.wav: web servers that serve "
         "downloads tell letter case, so players can't download it\n" +
         kMapFile + ": note: sound sound/buttons/gone.wav (func_button's noise)" + kSearched +
         ": players can't download it\n" + kMapFile +
         ": note: sky image gfx/env/duskup.tga (worldspawn's skyname)" + kSearched +
         ": players can't download it\n"
         "cstrike/maps/de_a_detail.txt:2: note: detail texture gfx/detail/gone.tga" +
         kSearched +
         ": players can't download it\n"
         "cstrike/overviews/de_a.txt: note: overview image overviews/de_a.bmp" +
         kSearched + ": players see no overview of the map\n" + kInRotation,
     0},
    // The rotation can't name it: the server cuts a name there to 31 bytes.
    {"a name longer than 32 characters",
     {{kMapFile, kMap}, {"cstrike/maps/de_a_name_longer_than_thirty_two2.bsp", kMap}},
     "cstrike/maps/de_a_name_longer_than_thirty_two2.bsp: error: the name has 33 characters: "
     "changelevel looks for maps/de_a_name_longer_than_thirty_two.bsp, so the server never "
     "reaches this map\n",
     1,
     "de_a\r\n",
     {"--all-maps"}},
    {"downloads the server refuses or lacks",
     with(kEverythingFound,
          {{"cstrike/maps/de_a.res",
            "sound/gone.wav\r\nserver.CFG\r\n../halflife.wad\r\nc:/x.wad\r\nSound/Ambience/"
            "wind.wav\r\n"}}),
     "cstrike/maps/de_a.res:1: warning: download 'sound/gone.wav'" + kSearched +
         ": players' downloads of the map fail\n"
         "cstrike/maps/de_a.res:2: warning: 'server.CFG': the server refuses to send .cfg files\n"
         "cstrike/maps/de_a.res:3: warning: '../halflife.wad': the server refuses to send a path "
         "with '..', ':' or '\\', so players' downloads of the map fail\n"
         "cstrike/maps/de_a.res:4: warning: 'c:/x.wad': the server refuses to send a path with "
         "'..', ':' or '\\', so players' downloads of the map fail\n"
         "cstrike/maps/de_a.res:5: warning: download 'Sound/Ambience/wind.wav' is there only in "
         "other letter case, as cstrike/sound/ambience/wind.wav: players' downloads of the map "
         "fail where letter case counts\n" +
         kInRotation},
};

class MapFileCheckTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedCurrentDir inside{dir.str()};

    void put(const Files& files, const std::string& cycle) {
        stdfs::remove_all(dir.path() / "cstrike");
        for (const char* sibling :
             {"cstrike_addon", "cstrike_hd", "cstrike_downloads", "valve_hd", "valve"})
            stdfs::remove_all(dir.path() / sibling);
        stdfs::create_directories(dir.path() / "cstrike" / "maps");
        writeBytes(dir.file("cstrike/mapcycle.txt"), cycle);
        for (const auto& [path, bytes] : files) {
            stdfs::create_directories((dir.path() / path).parent_path());
            writeBytes(dir.file(path), bytes);
        }
    }

    std::pair<int, std::string> run(Lines args) {
        args.push_back("cstrike");
        std::ostringstream out, err;
        const int status = runCheckCommand(args, dir.file("settings.ini"), out, err);
        EXPECT_EQ(err.str(), "");
        return {status, out.str()};
    }
};

TEST_F(MapFileCheckTest, NamesEachFaultWithItsFileAndRotationLine) {
    for (const MapCase& c : kMapCases) {
        SCOPED_TRACE(c.name);
        put(c.files, c.cycle);
        const auto [status, out] = run(c.args);
        EXPECT_EQ(out, kReadOnce + c.out);
        EXPECT_EQ(status, c.status);
    }
}

} // namespace
} // namespace rotaplan
