/*
 * Tests that mapLocation turns a map name or a path into a map name and a path under the game
 * folder, and that readMapInfo reads that map's facts, plan, needed files, rotation lines and
 * findings. The fixture writes its small game folder with writeMapInfoFolder when each test is
 * built, so every test starts from the same de_plan and de_other. info() chains the two calls for
 * the folder "cstrike". Tests that remove the mapcycle or rename the map file do so before they
 * call info(), because the reading happens inside it.
 */
#include "core/check/MapInfo.h"

#include "core/check/FolderCheck.h"
#include "core/folders/LocalGameFolder.h"
#include "tests/support/MapInfoFolder.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/SmallGameFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::writeBytes;

class MapInfoTest : public testing::SmallGameFolders {
protected:
    MapInfoTest() { testing::writeMapInfoFolder(dir.path()); }

    // The given text is streamed with a failed expectation so that the name which found no map is
    // shown. The reading itself comes only from readMapInfo on the location found.
    static MapInfo info(const std::string& given) {
        // The folder is named by a relative path, and every path the results report begins with
        // "cstrike/".
        LocalGameFolder folder("cstrike");
        const std::optional<MapLocation> map = mapLocation(folder, given);
        EXPECT_TRUE(map) << given;
        return readMapInfo(folder, *map, false);
    }
};

TEST_F(MapInfoTest, TellsTheFactsAndPlanOfTheMapFile) {
    const MapInfo plan = info("de_plan");
    EXPECT_EQ(plan.map.name, "de_plan");
    EXPECT_EQ(plan.file, "cstrike/maps/de_plan.bsp");
    const MapFacts& facts = plan.plan.facts;
    EXPECT_EQ(facts.version, 30);
    // fileSize is checked against the byte count on disk, not against any size the map file states
    // inside itself.
    EXPECT_EQ(facts.fileSize, std::filesystem::file_size(dir.path() / "cstrike/maps/de_plan.bsp"));
    EXPECT_EQ(facts.terroristSpawns, 2u);
    EXPECT_EQ(facts.counterTerroristSpawns, 3u);
    // Five slots are the 2 terrorist plus the 3 counter-terrorist spawns counted above.
    EXPECT_EQ(facts.playerSlots(), 5u);
    // The objectives come back as a list in this order, bomb targets before hostages.
    EXPECT_EQ(facts.objectives(), (std::vector{Objective::BombTargets, Objective::Hostages}));
    EXPECT_EQ(facts.count(MarkKind::BuyZone), 1u);
    ASSERT_TRUE(facts.playableSpace);
    const MapBox world = *facts.playableSpace;
    // The plan's extent is the x and y of the playable space box, which here is -1024..1024 by
    // -512..512.
    EXPECT_EQ(plan.plan.plan.extent,
              (PlanRect{world.mins.x, world.mins.y, world.maxs.x, world.maxs.y}));
    EXPECT_EQ(plan.plan.plan.extent, (PlanRect{-1024, -512, 1024, 512}));
    EXPECT_FALSE(plan.plan.plan.faces.empty());
    EXPECT_TRUE(plan.plan.problems.empty());
}

TEST_F(MapInfoTest, TellsWhereTheServerFindsEachFileTheMapNeeds) {
    const MapInfo plan = info("de_plan");
    // Only the fields worth comparing are copied out, and the defaulted == lets one EXPECT_EQ
    // report the whole list at once.
    struct Seen {
        NeedKind kind;
        std::string path;
        std::string folder;
        NameMatch match;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const NeededFile& need : plan.needs)
        seen.push_back({need.kind, need.path, need.folder, need.found.match});
    // The needs come in the order wad, model, sound. The wad is found in valve although the map is
    // in cstrike, and the missing sound has an empty folder.
    EXPECT_EQ(seen, (std::vector<Seen>{
                        {NeedKind::Wad, "plan.wad", "valve", NameMatch::Exact},
                        {NeedKind::Model, "models/tree.mdl", "cstrike", NameMatch::Exact},
                        {NeedKind::Sound, "sound/wind.wav", "", NameMatch::Missing},
                    }));
    // Both the found path and the file are the path within the game folders where the wad was
    // found.
    EXPECT_EQ(plan.needs[0].found.path, "valve/plan.wad");
    EXPECT_EQ(plan.needs[0].file, "valve/plan.wad");
    ASSERT_TRUE(plan.reading);
    EXPECT_EQ(plan.reading->models.size(), 1u);
    // The world and its two brush models, the game's own, the tree, slot 0.
    EXPECT_EQ(plan.reading->modelSlots(), 3 + plan.reading->gameModels + 1 + 1);
}

TEST_F(MapInfoTest, NamesTheRotationLinesAndSaysWhatTheCheckSays) {
    const MapInfo plan = info("de_plan");
    EXPECT_EQ(plan.rotationLines, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(plan.rotationProblem, "");
    LocalGameFolder folder("cstrike");
    // The whole check is run on the same folder, so the map's findings can be compared with the
    // check's own.
    const CheckReport check = checkFolder({}, folder);
    ASSERT_FALSE(check.failure) << *check.failure;
    // Each finding as the check has it; and every one of the check's about the map's files
    // and lines, its note that the map is in the rotation aside.
    for (const Finding& finding : plan.findings)
        EXPECT_NE(std::find(check.findings.begin(), check.findings.end(), finding),
                  check.findings.end())
            << finding.message;
    std::vector<Finding> aboutTheMap;
    for (const Finding& finding : check.findings) {
        const bool onItsLines =
            finding.file == "cstrike/mapcycle.txt" && (finding.line == 1 || finding.line == 3) &&
            !finding.message.ends_with("is in the rotation here (and on line 3)");
        if (finding.file == plan.file || onItsLines)
            aboutTheMap.push_back(finding);
    }
    // Both lists are sorted by file, line and message, so only their contents must match, not the
    // order they came in.
    std::vector<Finding> sorted = plan.findings;
    const auto byFileAndLine = [](const Finding& a, const Finding& b) {
        return std::tie(a.file, a.line, a.message) < std::tie(b.file, b.line, b.message);
    };
    std::sort(sorted.begin(), sorted.end(), byFileAndLine);
    std::sort(aboutTheMap.begin(), aboutTheMap.end(), byFileAndLine);
    EXPECT_EQ(sorted, aboutTheMap);
    // The line in other letter case, and the sound no folder has.
    const auto said = [&](const std::string& part) {
        return std::any_of(plan.findings.begin(), plan.findings.end(), [&](const Finding& f) {
            return f.message.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(said("sound sound/wind.wav (ambient_generic's message) is in none of the folders"));
    EXPECT_TRUE(std::any_of(plan.findings.begin(), plan.findings.end(),
                            [](const Finding& f) { return f.line == 3; }));
}

TEST_F(MapInfoTest, AMapOutsideTheRotationOrAFolderWithoutOneStillHasItsFacts) {
    EXPECT_EQ(info("de_other").rotationLines, std::vector<std::size_t>{2});
    // Without the mapcycle the rotation part reports a problem and no lines, while the facts are
    // still read from the map file.
    std::filesystem::remove(dir.path() / "cstrike/mapcycle.txt");
    const MapInfo plan = info("de_plan");
    EXPECT_EQ(plan.rotationProblem, "cstrike/mapcycle.txt is not there");
    EXPECT_TRUE(plan.rotationLines.empty());
    EXPECT_EQ(plan.plan.facts.playerSlots(), 5u);
}

TEST_F(MapInfoTest, OpensTheMapFileInOtherLetterCaseAndFailsForNone) {
    // The map file is renamed to mixed case, yet the lower-case name still finds it, and file then
    // reports the name as it is on disk.
    std::filesystem::rename(dir.path() / "cstrike/maps/de_plan.bsp",
                            dir.path() / "cstrike/maps/De_Plan.bsp");
    const MapInfo plan = info("de_plan");
    EXPECT_EQ(plan.file, "cstrike/maps/De_Plan.bsp");
    EXPECT_EQ(plan.plan.facts.playerSlots(), 5u);
    LocalGameFolder folder("cstrike");
    // "de_gone" is a well-formed name, so mapLocation gives a location; the throw comes from
    // readMapInfo when no such file exists.
    EXPECT_THROW(readMapInfo(folder, *mapLocation(folder, "de_gone"), false), std::exception);
}

TEST(MapLocationTest, TakesANameOrAPathInsideTheGameFolder) {
    // The folder is absolute here, so a given path inside it is reported relative to its parent,
    // starting with "cstrike/".
    LocalGameFolder folder("/srv/hlds/cstrike");
    struct Case {
        const char* given;
        const char* name; // nullptr: none
        const char* path;
    };
    // A bare name gets "maps/" and ".bsp" added, and ".bsp" is matched in any case but kept as
    // given. Rejected are a path outside maps, another suffix, "..", an empty name, empty text and
    // a backslash.
    const Case cases[] = {
        {"de_dust2", "de_dust2", "cstrike/maps/de_dust2.bsp"},
        {"de_dust2.bsp", "de_dust2", "cstrike/maps/de_dust2.bsp"},
        {"DE_X.BSP", "DE_X", "cstrike/maps/DE_X.BSP"},
        {"maps/de_dust2.bsp", "de_dust2", "cstrike/maps/de_dust2.bsp"},
        {"maps/old/de_dust2.bsp", "de_dust2", "cstrike/maps/old/de_dust2.bsp"},
        {"/srv/hlds/cstrike/maps/de_dust2.bsp", "de_dust2", "cstrike/maps/de_dust2.bsp"},
        {"/srv/hlds/cstrike/de_x", nullptr, nullptr},
        {"maps/de_dust2.txt", nullptr, nullptr},
        {"../maps/de_dust2.bsp", nullptr, nullptr},
        {"maps/.bsp", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"de\\x", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<MapLocation> map = mapLocation(folder, c.given);
        // A null name means the text must give no location; the path column is then unused.
        if (c.name == nullptr) {
            EXPECT_FALSE(map) << c.given;
            continue;
        }
        ASSERT_TRUE(map) << c.given;
        EXPECT_EQ(map->name, c.name) << c.given;
        EXPECT_EQ(map->path, c.path) << c.given;
    }
}

} // namespace
} // namespace rotaplan
