/*
 * Checks checkFolder on game installs built in a temporary folder. Each case writes cstrike with
 * its mapcycle.txt, maps and sibling folders, runs the check through a LocalGameFolder, and
 * compares the printed findings and a 0 or 1 status. kMapCases compare whole outputs, while
 * kRuleCases look for pieces of output, each tied to a rule of the engine or game. The last two
 * tests cover a map held open by another handle and two faulty maps at once. The fixture enters
 * the temporary folder, so the relative "cstrike" and its top-level neighbours form the install
 * being checked.
 */
#include "core/check/FolderCheck.h"

#include "core/folders/LocalGameFolder.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/support/FindingLines.h"
#include "tests/support/MapFileWriter.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
    // classname is always written first, then each pair on its own line, all inside one brace
    // block.
    std::string text = "{\n\"classname\" \"" + className + "\"\n";
    // Pairs alternate key and value. An odd last entry has no partner, and the i + 1 < size bound
    // drops it.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        text += "\"" + pairs[i] + "\" \"" + pairs[i + 1] + "\"\n";
    return text + "}\n";
}

// One 64x64 texture named "wall". wadTextures sets its third field, which the cases treat as its
// pixels coming from a WAD. models sets how many models the map holds, the world's included: with
// 3, only *1 and *2 are brush models.
std::string mapWith(const std::string& entities, bool wadTextures = false,
                    std::uint32_t models = 1) {
    MapDescription map;
    map.entities = entities;
    map.textures = {{"wall", 64, 64, !wadTextures ? false : true, false}};
    map.models = models;
    return mapFileBytes(map);
}

const std::string kWorld = entity("worldspawn", {});
// A world with nothing else to find, used wherever a case needs a valid map file and no findings
// from it.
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

// Bytes the check accepts as a WAD, a model and a sprite, shared by the cases that need a file to
// exist and read well.
const std::string kWad = testing::wadBytes();
const std::string kModel = testing::modelBytes();
const std::string kSprite = testing::spriteBytes();
// What a client needs of de_a beyond the sound the .res below lists: the sky, the detail
// texture list and its image, the overview and the sounds its entities name.
const std::string kDownloads =
    "gfx/env/nightup.tga\r\ngfx/env/nightdn.tga\r\ngfx/env/nightlf.tga\r\ngfx/env/nightrt.tga\r\n"
    "gfx/env/nightft.tga\r\ngfx/env/nightbk.tga\r\nmaps/de_a_detail.txt\r\n"
    "overviews/de_a.txt\r\nsound/buttons/b1.wav\r\nsound/misc/talk.wav\r\n"
    "gfx/detail/wood.tga\r\noverviews/de_a.bmp\r\n";
// Every file kEverything needs, spread across cstrike, cstrike_hd, cstrike_downloads, valve,
// valve_hd and the top-level folder. The map holds 2 models so that func_door's *1 resolves. The
// .res adds wind.wav and a quoted tree.mdl to kDownloads. The "!HG_ALERT" message needs no file,
// as the empty expected output shows.
const Files kEverythingFound = {
    {"cstrike/maps/de_a.bsp", mapWith(kEverything, true, 2)},
    {"valve/halflife.wad", kWad},
    {"cstrike_hd/models/tree.mdl", kModel},
    {"cstrike/models/glass.mdl", kModel},
    {"cstrike/sprites/laser.spr", kSprite},
    {"valve/sprites/end.spr", kSprite},
    {"cstrike_downloads/sprites/smoke.spr", kSprite},
    // The server's own folder, beside valve.
    {"sprites/flash.spr", kSprite},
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
     "// for download\r\nsound/ambience/wind.wav\r\n\"models/tree.mdl\"\r\n" + kDownloads},
    {"cstrike_downloads/maps/de_a_detail.txt", "wall detail/wood 1.0 1.0\n// none\n"},
    {"cstrike/gfx/detail/wood.tga", "tga"},
    {"cstrike/overviews/de_a.txt", "global\n{\n}\n"},
    {"cstrike/overviews/de_a.bmp", "BM"},
};

// out holds the findings expected after kReadOnce. cycle is written as mapcycle.txt, so a case can
// name a map on several lines. request lets a case set options such as allMaps.
struct MapCase {
    const char* name;
    Files files;
    std::string out;
    // 1 when a finding is above a note.
    int status = 1;
    std::string cycle = "de_a\r\n";
    CheckRequest request = {};
};

const std::string kMapFile = "cstrike/maps/de_a.bsp";
const std::string kInRotation = "cstrike/mapcycle.txt:1: note: 'de_a' is in the rotation here\n";
// Appended after a file's name in findings about anything that no searched folder holds.
const std::string kSearched = " is in none of the folders the server searches";
// What the rotation's part of every check here says, before the map files' part.
const std::string kReadOnce =
    "cstrike/mapcycle.txt: note: no plugin here reads the rotation again: the server reads it "
    "once, at its first map change, so it plays an edited rotation only after a restart or a "
    "change of mapcyclefile\n";

// Returns files with more after them. put writes in this order, so a later entry for the same path
// is written over an earlier one, as the .res in "downloads the server refuses or lacks" relies
// on.
Files with(Files files, const Files& more) {
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

// Slot totals add the world's models, 168 for the game, the model and sprite paths entities load,
// and 1 kept empty. 512+168+0+1 is 681, over 512, while 300+168+1+1 is 470, reported as close.
// "cut short" has a 64-byte models lump at 156 that ends at 220, past the cut at 210. "a funny
// lump size" gives lump 12 six bytes, which is no whole number of 4-byte records.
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
      {"valve/halflife.wad", kWad}},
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
      {"cstrike/models/tree.mdl", kModel}},
     kMapFile +
         ": warning: model Models/Tree.mdl (cycler's model) is there only in other "
         "letter case, as cstrike/models/tree.mdl: the server finds it (its file system "
         "ignores letter case), but web servers that serve downloads tell letter case, so "
         "players can't download it\n" +
         kInRotation},
    {"more model slots than the server has",
     {{kMapFile, mapWith(kWorld, false, 512)}},
     kMapFile +
         ": error: takes 681 of the server's 512 model slots (512 for the world and its brush "
         "models, 168 for the game's own, 0 for the models and sprites its entities load, 1 "
         "kept empty): the server stops (\"PF_precache_model_I: Model '...' failed to precache "
         "because the item count is over the 512 limit.\")\n" +
         kInRotation},
    {"model slots close to the limit",
     {{kMapFile, mapWith(kWorld + entity("cycler", {"model", "models/tree.mdl"}), false, 300)},
      {"cstrike/models/tree.mdl", kModel}},
     kMapFile +
         ": note: takes 470 of the server's 512 model slots (300 for the world and its brush "
         "models, 168 for the game's own, 1 for the models and sprites its entities load, 1 "
         "kept empty): close to the limit\n" +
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
     {.allMaps = true}},
    {"downloads the server refuses or lacks",
     with(kEverythingFound,
          {{"cstrike/maps/de_a.res",
            "sound/gone.wav\r\nserver.CFG\r\n../halflife.wad\r\nc:/x.wad\r\nSound/Ambience/"
            "wind.wav\r\n" +
                kDownloads}}),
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
    // Every WAD, used or not: a client refuses a map whose WADs it can't find.
    {"a .res that lacks what the map needs",
     {{kMapFile,
       mapWith(entity("worldspawn", {"wad", "\\x\\cstrike\\jungle.wad;halflife.wad;Sky.wad",
                                     "skyname", "dusk"}))},
      {"cstrike/jungle.wad", kWad},
      {"valve/halflife.wad", kWad},
      {"cstrike/sky.wad", kWad},
      {"cstrike/gfx/env/duskup.tga", "sky"},
      {"cstrike/overviews/de_a.txt", "global\n{\n}\n"},
      {"cstrike/overviews/de_a.bmp", "BM"},
      {"cstrike/models/unused.mdl", kModel},
      {"cstrike/maps/de_a.res", "jungle.wad\nmodels/unused.mdl\nhalflife.wad\n"}},
     [] {
         // duskup.tga exists and the other five sky images do not, so the immediately called
         // lambda builds one note each for bk, dn, ft, lf and rt.
         std::string notes;
         for (const char* side : {"bk", "dn", "ft", "lf", "rt"})
             notes += kMapFile + ": note: sky image gfx/env/dusk" + side +
                      ".tga (worldspawn's skyname)" + kSearched + ": players can't download it\n";
         return notes;
     }() +
         "cstrike/maps/de_a.res: warning: lacks the WAD 'sky.wad' that the map's world names: a "
         "client without it refuses the map (unless every client has it: a file of the stock "
         "install)\n"
         "cstrike/maps/de_a.res: warning: lacks 3 files the map needs, which players without "
         "them never get (unless every client has them: files of the stock install): "
         "'gfx/env/duskup.tga', 'overviews/de_a.txt', 'overviews/de_a.bmp'\n"
         "cstrike/maps/de_a.res:2: note: download 'models/unused.mdl' is no file the map "
         "needs: its players download it for nothing\n" +
         kInRotation},
};

class MapFileCheckTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir, so the folder exists before it is entered. Members are destroyed in
    // reverse order, so the current directory is restored before dir goes away.
    ScopedCurrentDir inside{dir.str()};

    void put(const Files& files, const std::string& cycle) {
        // One fixture serves a whole table of cases, so each put first removes cstrike and every
        // sibling a case may write. This leaves no case with another case's files.
        stdfs::remove_all(dir.path() / "cstrike");
        // The top-level sprites and models folders are the server's own folder, which the check
        // also searches.
        for (const char* sibling : {"cstrike_addon", "cstrike_hd", "cstrike_downloads", "valve_hd",
                                    "valve", "sprites", "models"})
            stdfs::remove_all(dir.path() / sibling);
        // cstrike/maps and the cycle are recreated even for cases that write no map.
        stdfs::create_directories(dir.path() / "cstrike" / "maps");
        writeBytes(dir.file("cstrike/mapcycle.txt"), cycle);
        for (const auto& [path, bytes] : files) {
            // Parents are created per file, so a case can place a file at any depth in any folder.
            stdfs::create_directories((dir.path() / path).parent_path());
            writeBytes(dir.file(path), bytes);
        }
    }

    std::pair<int, std::string> run(const CheckRequest& request = {}) {
        // The relative path resolves inside the temporary folder the fixture entered.
        LocalGameFolder folder("cstrike");
        const CheckReport report = checkFolder(request, folder);
        EXPECT_FALSE(report.failure);
        // Status is 1 when any finding ranks above a note, else 0, and the findings are printed as
        // lines.
        return {testing::aboveNote(report.findings) ? 1 : 0,
                testing::findingLines(report.findings)};
    }
};

TEST_F(MapFileCheckTest, NamesEachFaultWithItsFileAndRotationLine) {
    for (const MapCase& c : kMapCases) {
        SCOPED_TRACE(c.name);
        // Only a case's own files and cycle are on disk when the check runs.
        put(c.files, c.cycle);
        const auto [status, out] = run(c.request);
        // Every output starts with kReadOnce, since none of these installs holds a plugin that
        // reads the rotation again.
        EXPECT_EQ(out, kReadOnce + c.out);
        // Cases with only notes, such as "what players miss" or "model slots close to the limit",
        // expect 0. "a name longer than 32 characters" sets allMaps, so a map outside the rotation
        // is checked, and its finding has no rotation note.
        EXPECT_EQ(status, c.status);
    }
}

// A map with textures from WADs, a wad key naming `wad`, and `more` entities.
std::string wadMap(const std::string& wad, const std::string& more = "", std::uint32_t models = 1) {
    // Textures come from WADs here, so each entry of the wad key is something the check must find.
    return mapWith(entity("worldspawn", {"wad", wad}) + more, true, models);
}

// Concatenates make(0) through make(count - 1). A count of 0 or less gives an empty string.
std::string many(int count, const std::function<std::string(int)>& make) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += make(i);
    return text;
}

// The map with its first embedded texture's palette claiming more colours than its lump holds.
std::string paletteOverLump() {
    std::string bytes = mapFileBytes({.textures = {{"lava", 16, 16, false, false}}});
    // 16 * 16 * 85 / 64 is 340, so for this 16x16 texture the two bytes set to 0xFF sit 380 bytes
    // past the first "lava" in the file. find takes that first occurrence.
    const std::size_t count = bytes.find("lava") + 40 + 16 * 16 * 85 / 64;
    bytes[count] = '\xFF';
    bytes[count + 1] = '\xFF';
    return bytes;
}

std::string withLumpLength(std::string bytes, int lump, std::uint32_t length) {
    // Each lump's entry in the header takes 8 bytes, with its length at 8 + 8 * lump. That is byte
    // 8 for the entities lump 0 and byte 32 for lump 3.
    testing::putLittleEndian32(bytes, 8 + 8 * static_cast<std::size_t>(lump), length);
    return bytes;
}

// found lists pieces of output, each of which must appear somewhere. rule names the case and the
// engine or game function it follows.
struct RuleCase {
    const char* rule; // and the engine's or the game's function it follows
    Files files;
    // Each must be in what the check prints; none at all, and a clean exit, when empty.
    Lines found;
    // 1 when an expected finding ranks above a note. Cases expecting nothing, or only a note, set
    // 0.
    int status = 1;
};

// 1 world model, 168 for the game, 400 sprites and 1 kept empty make 570 slots. 341, 168, 2 and 1
// make exactly 512, so that case gets only a note. The 71-character path ("models/" plus 60 x's
// plus ".mdl") keeps its first 63 characters: "models/" and 56 x's. The version-1 sprite is built
// with an explicit length of 14 because its bytes hold NULs, which would end a plain C string
// early.
const RuleCase kRuleCases[] = {
    // 1. Files that exist but are broken.
    {"TEX_InitFromWad, SafeRead: an empty WAD",
     {{kMapFile, wadMap("a.wad")}, {"cstrike/a.wad", ""}},
     {"error: WAD 'a.wad' (worldspawn's wad, for the textures it holds), cstrike/a.wad, is empty: "
      "the server stops (\"SafeRead: File read failure\")"}},
    {"TEX_InitFromWad: an HTML page where a WAD should be",
     {{kMapFile, wadMap("a.wad")}, {"cstrike/a.wad", "<html><body>404</body></html>"}},
     {"cstrike/a.wad, is an HTML page, not a WAD (it starts '<htm'): the server stops "
      "(\"TEX_InitFromWad: a.wad isn't a wadfile\")"}},
    {"TEX_InitFromWad, SafeRead: a WAD's directory past its end",
     {{kMapFile, wadMap("a.wad")}, {"cstrike/a.wad", testing::wadBytes(3).substr(0, 40)}},
     {"cstrike/a.wad, lists 3 textures at 12, past its end at 40: the server stops "
      "(\"SafeRead: File read failure\")"}},
    {"Mod_LoadModel, Mod_LoadBrushModel: an HTML page where a sprite should be",
     {{kMapFile, mapWith(kWorld + entity("env_sprite", {"model", "sprites/a.spr"}))},
      {"cstrike/sprites/a.spr", "<!DOCTYPE html>"}},
     {"error: sprite sprites/a.spr (env_sprite's model), cstrike/sprites/a.spr, is an HTML page, "
      "not a model or sprite (it starts '<!DO'): the server stops (\"Mod_LoadBrushModel: "
      "sprites/a.spr has wrong version number (1329865020 should be 30)\")"}},
    {"Mod_LoadModel: an empty model",
     {{kMapFile, mapWith(kWorld + entity("cycler", {"model", "models/a.mdl"}))},
      {"cstrike/models/a.mdl", ""}},
     {"model models/a.mdl (cycler's model), cstrike/models/a.mdl, is empty: the server stops"}},
    {"Mod_LoadSpriteModel: a sprite of another version",
     {{kMapFile, mapWith(kWorld + entity("env_sprite", {"model", "sprites/a.spr"}))},
      {"cstrike/sprites/a.spr", std::string("IDSP\1\0\0\0sprite", 14)}},
     {"is a sprite of version 1: the server stops (\"Mod_LoadSpriteModel: sprites/a.spr has "
      "wrong version number (1 should be 2)\")"}},
    // 2. The wad key as the engine reads it (Mod_LoadEntities, TEX_InitFromWad, COM_FileBase).
    {"COM_FileBase: jungle_v1.1.wad opens jungle_v1.1",
     {{kMapFile, wadMap("c:/maps/jungle_v1.1.wad")}, {"cstrike/jungle_v1.1.wad", kWad}},
     {"error: WAD 'jungle_v1.1' (worldspawn's wad, for the textures it holds, as the engine opens "
      "'c:/maps/jungle_v1.1.wad': it adds .wad only to a name without a dot) is in none of the "
      "folders the server searches: the server stops (\"couldn't open jungle_v1.1\")"}},
    {"TEX_InitFromWad: entries are not trimmed",
     {{kMapFile, wadMap("a.wad; b.wad")}, {"cstrike/a.wad", kWad}, {"cstrike/b.wad", kWad}},
     {"WAD ' b.wad' (worldspawn's wad, for the textures it holds) is in none of the folders"}},
    {"TEX_InitFromWad: a name holding pldecal or tempdecal is skipped",
     {{kMapFile, wadMap("my_pldecal2.wad;old_tempdecal.wad;a.wad")}, {"cstrike/a.wad", kWad}},
     {},
     0},
    {"Mod_LoadEntities: no wad key while textures come from WADs",
     {{kMapFile, mapWith(kWorld, true)}},
     {"error: the world has no wad key, yet its textures come from WADs"}},
    {"Mod_LoadEntities: the first wad of the world counts",
     {{kMapFile, mapWith(entity("worldspawn", {"wad", "a.wad", "wad", "gone.wad"}), true)},
      {"cstrike/a.wad", kWad}},
     {},
     0},
    // 3. Model slots (SV_SpawnServer, PF_precache_model_I, the game's CWorld::Precache).
    {"PF_precache_model_I: 400 models are too many beside the game's",
     {{kMapFile,
       mapWith(
           kWorld +
           many(
               400,
               [](int i) {
                   // Each path differs by its number, so each of the 400 sprites takes a slot of
                   // its own.
                   return entity("env_sprite", {"model", "sprites/s" + std::to_string(i) + ".spr"});
               }))}},
     {"error: takes 570 of the server's 512 model slots (1 for the world and its brush models, "
      "168 for the game's own, 400 for the models and sprites its entities load, 1 kept empty)"}},
    {"PF_precache_model_I: models/a.mdl and models\\a.mdl take two slots",
     {{kMapFile, mapWith(kWorld + entity("cycler", {"model", "models/a.mdl"}) +
                             entity("cycler", {"model", "models\\a.mdl"}),
                         false, 341)},
      {"cstrike/models/a.mdl", kModel}},
     {"note: takes 512 of the server's 512 model slots (341 for the world and its brush models, "
      "168 for the game's own, 2 for the models and sprites its entities load, 1 kept empty): "
      "close to the limit"},
     0},
    // 4. Entity text the engine rejects (COM_Parse, ED_LoadFromFile, ED_ParseEdict).
    {"COM_Parse: a byte-order mark is no blank",
     {{kMapFile, mapWith("\xEF\xBB\xBF" + kWorld)}},
     {"error: its entity text can't be parsed: the server stops (\"ED_LoadFromFile: found "
      "\\xEF\\xBB\\xBF when expecting {\")"}},
    {"SuckOutClassname: an entity without a class",
     {{kMapFile, mapWith(kWorld + "{\n\"origin\" \"0 0 0\"\n}\n")}},
     {"(\"ED_LoadFromFile: found origin when expecting {\")"}},
    {"ED_LoadFromFile: an empty block",
     {{kMapFile, mapWith(kWorld + "{ }\n")}},
     {"(\"ED_LoadFromFile: found } when expecting {\")"}},
    {"COM_Parse: a value of 1,024 bytes",
     {{kMapFile, mapWith(kWorld + entity("info_target", {"message", std::string(1024, 'm')}))}},
     {"error: a key or value of 1023 bytes or more ('mmmmmmmmmmmmmmmmmmmmmmmm...'): the engine "
      "cuts it there"}},
    {"ED_LoadFromFile: no entities at all",
     {{kMapFile, mapWith("")}},
     {"error: it has no entities, not even the world"}},
    {"ED_LoadFromFile: the world not first",
     {{kMapFile, mapWith(entity("info_player_start", {}) + kWorld)}},
     {"error: the first entity is 'info_player_start', not the world"}},
    // 5. References the engine can't resolve.
    {"PF_setmodel_I: *N past the map's brush models",
     {{kMapFile, mapWith(kWorld + entity("func_door", {"model", "*3"}), false, 3)}},
     {"error: func_door (entity 1)'s model *3 is no brush model of the map, which has *1 to *2: "
      "the server stops (\"PF_setmodel_I: no precache: *3\")"}},
    {"Mod_FindName: a model path of 64 characters or more",
     {{kMapFile,
       mapWith(kWorld + entity("cycler", {"model", "models/" + std::string(60, 'x') + ".mdl"}))},
      {"cstrike/models/" + std::string(60, 'x') + ".mdl", kModel}},
     {"error: model models/" + std::string(56, 'x') +
      " (cycler's model), the first 63 characters "
      "the engine keeps of models/" +
      std::string(60, 'x') + ".mdl, is in none of the folders"}},
    {"PF_setmodel_I: a brush entity's model nothing precaches",
     {{kMapFile, mapWith(kWorld + entity("func_wall", {"model", "models/a.mdl"}) +
                         entity("cycler", {"model", "models/a.mdl"}) +
                         entity("func_wall", {"model", "models/A.mdl"}))},
      {"cstrike/models/a.mdl", kModel}},
     {"error: func_wall (entity 1)'s model models/a.mdl is which nothing loads before it: the "
      "server stops (\"PF_setmodel_I: no precache: models/a.mdl\")"}},
    {"PF_precache_model_I: a class that always loads its model given none",
     {{kMapFile, mapWith(kWorld + entity("env_sprite", {}))}},
     {"error: env_sprite (entity 1) has no model, which its class loads: the server stops "
      "(\"PF_precache_model_I: Bad string ''\")"}},
    {"ED_Alloc, COM_EntsForPlayerSlots: more entities than any server has",
     {{kMapFile, mapWith(kWorld + many(1400, [](int) { return entity("info_target", {}); }))}},
     {"error: its 1400 entities besides the world are more than even maxplayers 32 leaves room "
      "for (1332;"}},
    {"COM_EntsForPlayerSlots: entities that need a larger server",
     {{kMapFile, mapWith(kWorld + many(950, [](int) { return entity("info_target", {}); }))}},
     {"note: its 950 entities besides the world fit only where maxplayers is 5 or more"},
     0},
    {"Mod_LoadTextures: an animated texture with a gap",
     {{kMapFile, mapFileBytes({.textures = {{"+0lava", 16, 16, false, false},
                                            {"+2lava", 16, 16, false, false}}})}},
     {"error: animated texture '+0lava' lacks its frame 1: the server stops "
      "(\"Mod_LoadTextures: Missing frame 1 of +0lava\")"}},
    {"Mod_LoadTextures: an animated texture with a bad frame",
     {{kMapFile, mapFileBytes({.textures = {{"+Klava", 16, 16, false, false}}})}},
     {"(\"Mod_LoadTextures: Bad animating texture +Klava\")"}},
    {"Mod_LoadTextures: an embedded texture past its lump",
     {{kMapFile, paletteOverLump()}},
     {"error: texture 'lava' (16x16) runs past the textures lump"}},
    // 6. Memory: no lump larger than the largest hunk is read.
    {"Hunk_AllocName: an entity lump larger than 128 MB",
     {{kMapFile, withLumpLength(mapFileBytes({}), 0, 199'000'000)}},
     {"error: the entities lump is 199000000 bytes, more than the 128 MB a server's memory can "
      "hold: the server stops"}},
    // 7.-10. What the server loads.
    {"Mod_LoadBrushModel: an empty lump anywhere",
     {{kMapFile, withLumpLength(mapFileBytes({}), 3, 0)}},
     {},
     0},
    {"ED_LoadFromFile: spawnflag 2048 frees the entity unspawned",
     {{kMapFile, mapWith(kWorld + entity("env_sprite",
                                         {"model", "sprites/gone.spr", "spawnflags", "2049"}))}},
     {},
     0},
    {"CPointEntity, GetEntityInit: models no class loads",
     {{kMapFile, mapWith(kWorld + entity("info_player_start", {"model", "models/editor.mdl"}) +
                         entity("my_editor_thing", {"model", "models/gone.mdl"}) +
                         entity("env_beam", {"model", "sprites/gone.spr"}))}},
     {},
     0},
    {"COM_DefaultExtension: an entry without .wad, another in other case",
     {{kMapFile, wadMap("xeno;\\\\valve\\\\halflife.WAD")},
      {"cstrike/xeno.wad", kWad},
      {"valve/halflife.wad", kWad}},
     {},
     0},
    {"the file system: a doubled slash",
     {{kMapFile, mapWith(kWorld + entity("env_sprite", {"model", "sprites//c.spr"}))},
      {"cstrike/sprites/c.spr", kSprite}},
     {},
     0},
    // 11. Search order (FileSystem_SetGameDirectory).
    {"FileSystem_SetGameDirectory: no add-on folder",
     {{kMapFile, mapWith(kWorld + entity("cycler", {"model", "models/a.mdl"}))},
      {"cstrike_addon/models/a.mdl", kModel}},
     {"error: model models/a.mdl (cycler's model) is in none of the folders the server searches"}},
    {"FileSystem_SetGameDirectory: the server's own folder",
     {{kMapFile, mapWith(kWorld + entity("cycler", {"model", "models/a.mdl"}))},
      {"models/a.mdl", kModel}},
     {},
     0},
};

TEST_F(MapFileCheckTest, EachRuleAsTheEngineAndTheGameHaveIt) {
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.rule);
        put(c.files, "de_a\r\n");
        const auto [status, out] = run();
        // Cases expecting nothing, such as the env_sprite freed because spawnflags 2049 holds bit
        // 2048, must print kReadOnce alone. This way no stray finding slips through.
        if (c.found.empty()) {
            EXPECT_EQ(out, kReadOnce);
        }
        // Otherwise each piece only has to appear somewhere, and the whole output is printed when
        // one is missing.
        for (const std::string& finding : c.found)
            EXPECT_NE(out.find(finding), std::string::npos) << out;
        EXPECT_EQ(status, c.status);
    }
}

TEST_F(MapFileCheckTest, ReadsAMapAnotherProgramHolds) {
    put({{kMapFile, kMap}}, "de_a\r\n");
    // held stays open until the test ends, so the map is held for writing through the whole run.
    // Even so, the output must be kReadOnce alone with status 0.
    const testing::FileHeldOpen held(dir.file(kMapFile), testing::HeldFor::Writing);
    const auto [status, out] = run();
    EXPECT_EQ(out, kReadOnce);
    EXPECT_EQ(status, 0);
}

TEST_F(MapFileCheckTest, OneMapsFaultHidesNoOtherMapsFindings) {
    // de_a stops at its 199,000,000-byte entities lump, while de_b's env_sprite lacks a model.
    // Both findings must appear, so a fatal fault in one map does not end the check of the others.
    put({{kMapFile, withLumpLength(mapFileBytes({}), 0, 199'000'000)},
         {"cstrike/maps/de_b.bsp", mapWith(kWorld + entity("env_sprite", {}))}},
        "de_a\r\nde_b\r\n");
    const auto [status, out] = run();
    // The file name at the start of each search ties each message to its own map.
    EXPECT_NE(out.find("de_a.bsp: error: the entities lump is 199000000 bytes"), std::string::npos)
        << out;
    EXPECT_NE(out.find("de_b.bsp: error: env_sprite (entity 1) has no model"), std::string::npos)
        << out;
    EXPECT_EQ(status, 1);
}

} // namespace
} // namespace rotaplan
