/*
 * Tests `info`, run in-process through runCli, on the folder writeMapInfoFolder builds before each
 * test: the text facts of each map, the JSON form of the same facts, the SVG plan, and per-map
 * failures that are reported while the later maps are still told. The exit code is 1 when a map's
 * findings include a warning and 2 when a map, the folder or the plan file can't be used.
 */
#include "cli/TerminalFolderAccess.h"
#include "core/folders/LocalGameFolder.h"
#include "core/maps/MapGeometry.h"
#include "core/maps/PlanSvg.h"
#include "tests/support/MapInfoFolder.h"
#include "tests/support/RunCliInProcess.h"
#include "tests/support/SmallGameFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::ProgramOutcome;
using testing::readBytes;
using testing::writeBytes;
using Lines = std::vector<std::string>;

// `info` run as rotaplan-cli runs it, on the facts' test folder.
class InfoSubcommandTest : public testing::SmallGameFolders {
protected:
    // The folder is built before each test, so tests that rewrite its rotation or settings don't
    // affect one another.
    InfoSubcommandTest() { testing::writeMapInfoFolder(dir.path()); }

    const std::string settingsPath = dir.file("settings.ini");
    const SettingsFiles settings{settingsPath};

    ProgramOutcome run(const Lines& args) {
        Lines arguments{"info"};
        arguments.insert(arguments.end(), args.begin(), args.end());
        const std::unique_ptr<cli::FolderAccess> folders = cli::terminalFolderAccess(settings);
        return testing::runCli(arguments, *folders, settings);
    }
};

const std::string kFindings =
    "  findings:\n"
    "    cstrike/mapcycle.txt:3: warning: 'DE_PLAN' names maps/de_plan.bsp in other letter case: "
    "the server finds it, but players can't download it from a web mirror, where letter case "
    "counts; did you mean 'de_plan'?\n"
    "    cstrike/maps/de_plan.bsp: note: sound sound/wind.wav (ambient_generic's message) is in "
    "none of the folders the server searches: players can't download it\n";

TEST_F(InfoSubcommandTest, PrintsTheFactsOfEachMap) {
    // The expected size is read from the map file as written, not fixed in the test.
    const std::string size =
        std::to_string(std::filesystem::file_size(dir.path() / "cstrike/maps/de_plan.bsp"));
    // A map can be given by name or by its file's path inside the game folder.
    const ProgramOutcome outcome = run({"--folder", "cstrike", "de_plan", "maps/de_other.bsp"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out,
              "de_plan: cstrike/maps/de_plan.bsp\n"
              "  file: " +
                  size +
                  " bytes, BSP version 30\n"
                  "  playable space: 2048 x 1024 x 320 units, from -1024 -512 -64 to 1024 512 256\n"
                  "  spawns: 2 for the terrorists, 3 for the counter-terrorists: 5 players\n"
                  "  objective: 1 bomb target\n"
                  "  objective: 1 hostage, rescued within 256 units of the counter-terrorists' "
                  "spawns\n"
                  "  buy zones: 1 (terrorists: 1)\n"
                  "  model slots: 173 of 512 (3 for the world and its brush models, 168 for the "
                  "game's own, 1 for the models and sprites its entities load, 1 kept empty)\n"
                  "  needs:\n"
                  "    WAD plan.wad: valve/plan.wad\n"
                  "    model models/tree.mdl: cstrike/models/tree.mdl\n"
                  "    sound sound/wind.wav: missing\n"
                  "  rotation: lines 1, 3\n" +
                  kFindings +
                  "de_other: cstrike/maps/de_other.bsp\n"
                  "  file: 220 bytes, BSP version 30\n"
                  "  playable space: 0 x 0 x 0 units, from 0 0 0 to 0 0 0\n"
                  "  spawns: 0 for the terrorists, 0 for the counter-terrorists: 0 players\n"
                  "  objectives: none\n"
                  "  buy zones: none: each team buys within 200 units of its own spawns\n"
                  "  plan: the world model's box is empty\n"
                  "  model slots: 170 of 512 (1 for the world and its brush models, 168 for the "
                  "game's own, 0 for the models and sprites its entities load, 1 kept empty)\n"
                  "  rotation: line 2\n");
    // The line in other letter case is a warning.
    EXPECT_EQ(outcome.exitCode, 1);
}

// The whole shape, on a map with little in it.
TEST_F(InfoSubcommandTest, JsonHasTheShapeTheReadmeDescribes) {
    // The rotation now holds de_other alone, so its rotationLines is [1] and it has no findings.
    writeBytes(dir.file("cstrike/mapcycle.txt"), "de_other\n");
    // de_gone has no file: its entry holds only its name and the error, de_other is still told in
    // full, and the exit code is 2.
    const ProgramOutcome outcome = run({"--json", "--folder", "cstrike", "de_other", "de_gone"});
    const std::string gone = dir.file("cstrike/maps/de_gone.bsp");
    EXPECT_EQ(outcome.out, R"({
  "folder": "cstrike",
  "maps": [
    {
      "name": "de_other",
      "file": "cstrike/maps/de_other.bsp",
      "fileSize": 220,
      "bspVersion": 30,
      "problems": [],
      "playableSpace": {
        "mins": [0, 0, 0],
        "maxs": [0, 0, 0]
      },
      "spawns": {
        "terrorists": 0,
        "counterTerrorists": 0
      },
      "players": 0,
      "objectives": [],
      "buyAroundSpawns": true,
      "rescueAroundSpawns": false,
      "marks": [],
      "needs": [],
      "modelSlots": {
        "used": 170,
        "limit": 512,
        "worldAndBrushModels": 1,
        "game": 168,
        "entities": 0,
        "complete": true
      },
      "rotationLines": [1],
      "rotationProblem": null,
      "findings": []
    },
    {
      "name": "de_gone",
      "error": "Cannot open file \")" +
                               gone + R"(\". No such file or directory"
    }
  ]
}
)");
    EXPECT_EQ(outcome.err,
              "rotaplan-cli info: Cannot open file \"" + gone + "\". No such file or directory\n");
    EXPECT_EQ(outcome.exitCode, 2);
}

TEST_F(InfoSubcommandTest, JsonTellsTheSameFactsAsTheText) {
    // The same warning as the text gives an exit code of 1 here too.
    const ProgramOutcome outcome = run({"--json", "--folder", "cstrike", "de_plan"});
    EXPECT_EQ(outcome.exitCode, 1);
    for (const char* part : {
             R"("playableSpace": {
        "mins": [-1024, -512, -64],
        "maxs": [1024, 512, 256]
      },)",
             R"("spawns": {
        "terrorists": 2,
        "counterTerrorists": 3
      },
      "players": 5,
      "objectives": ["bombTargets", "hostages"],
      "buyAroundSpawns": false,
      "rescueAroundSpawns": true,)",
             R"({
          "kind": "buyZone",
          "className": "func_buyzone",
          "team": "terrorists",
          "placed": true,
          "mins": [-1024, -512, 0],
          "maxs": [-768, -256, 128],
          "reach": 0,
          "aroundSpawn": false
        },)",
             R"({
          "kind": "wad",
          "path": "plan.wad",
          "found": "valve/plan.wad",
          "folder": "valve",
          "exactCase": true
        },)",
             R"({
          "kind": "sound",
          "path": "sound/wind.wav",
          "found": null,
          "folder": null,
          "exactCase": false
        })",
             R"("rotationLines": [1, 3],)",
             R"({
          "file": "cstrike/mapcycle.txt",
          "line": 3,
          "severity": "warning",)",
         })
        EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
}

TEST_F(InfoSubcommandTest, WritesThePlanAsAnSvgPicture) {
    const std::string svg = dir.file("de_plan.svg");
    // The plan is asked of one map by its full path, with the folder given as a full path as well.
    const ProgramOutcome outcome =
        run({"--plan", svg, "--folder", dir.file("cstrike"), dir.file("cstrike/maps/de_plan.bsp")});
    EXPECT_EQ(outcome.err, "");
    LocalGameFolder folder("cstrike");
    const MapGeometry geometry = readMapGeometry(*folder.openFile("cstrike/maps/de_plan.bsp"));
    const std::string written = readBytes(svg);
    // The expected picture is built from the same map, read directly through the core functions,
    // so the command must write exactly what planSvg returns.
    EXPECT_EQ(written, planSvg(mapPlan(geometry, mapFacts(geometry))));
    // The picture spans the world's box, north up.
    EXPECT_NE(written.find("viewBox=\"-1024 -512 2048 1024\""), std::string::npos);
}

TEST_F(InfoSubcommandTest, SaysWhatKeepsItFromTellingAndGoesOnWithTheNextMap) {
    // The remembered folder stands in for --folder in every row.
    writeBytes(settingsPath, "[SETTINGS]\r\npath=cstrike\r\n");
    struct Row {
        const char* name;
        Lines args;
        std::string err;
        int exitCode;
        bool printed = false;
    };
    // printed says whether de_other is still told. A bad map name or an unwritable plan leaves
    // de_other told and sets exit code 2, while a missing folder or a plan asked of two maps
    // leaves nothing told.
    const Row rows[] = {
        {"the remembered folder", {"de_other"}, "", 0, true},
        {"a path outside the maps",
         {"maps.bsp/x", "de_other"},
         "rotaplan-cli info: 'maps.bsp/x' names no map: give a map's name or its file's path "
         "inside the game folder\n",
         2,
         true},
        {"no such folder",
         {"--folder", "gone/cstrike", "de_other"},
         "rotaplan-cli info: Cannot open file \"" + dir.file("gone/cstrike/maps/de_other.bsp") +
             "\". No such file or directory\n",
         2},
        {"a plan of two maps",
         {"--plan", "x.svg", "de_plan", "de_other"},
         "rotaplan-cli info: '--plan' writes the plan of one map, not of 2\n"
         "Try 'rotaplan-cli info --help'.\n",
         2},
        {"a plan that can't be written",
         {"--plan", "gone/x.svg", "de_other"},
         "rotaplan-cli info: Cannot create file \"" + dir.file("gone/x.svg") +
             "\". No such file or directory\n",
         2,
         true},
        {"no map", {}, "", 2},
    };
    for (const Row& row : rows) {
        const ProgramOutcome outcome = run(row.args);
        // With no map given, only part of the message is checked.
        if (row.args.empty())
            EXPECT_NE(outcome.err.find("MAP is required"), std::string::npos) << outcome.err;
        else
            EXPECT_EQ(outcome.err, row.err) << row.name;
        EXPECT_EQ(outcome.exitCode, row.exitCode) << row.name;
        EXPECT_EQ(outcome.out.starts_with("de_other: cstrike/maps/de_other.bsp\n"), row.printed)
            << row.name;
    }
    // Empty settings leave no folder, and the message points to --folder instead of to a
    // GAME_FOLDER argument.
    writeBytes(settingsPath, "");
    EXPECT_EQ(run({"de_other"}).err, "rotaplan-cli info: Path is not set! Give the path to Your "
                                     "'cstrike' folder with --folder GAME_FOLDER.\n");
}

} // namespace
} // namespace rotaplan
