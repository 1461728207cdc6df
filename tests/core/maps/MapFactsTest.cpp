#include "core/maps/MapFacts.h"

#include "tests/support/BytesFile.h"
#include "tests/support/SamplePlanMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::mapGeometryBytes;

MapFacts factsOf(const std::string& bytes) {
    testing::BytesFile file(bytes);
    const MapGeometry geometry = readMapGeometry(file);
    return mapFacts(geometry);
}

// The facts of a map whose world is the plan map's, with these entities after its worldspawn:
// brush models *1 (-768 128 0)-(-512 384 96) and *2 (-1024 -512 0)-(-768 -256 128).
MapFacts factsWith(const std::string& entities) {
    testing::MapGeometryDescription map = testing::planTestMap();
    map.map.entities = "{\n\"classname\" \"worldspawn\"\n}\n" + entities;
    return factsOf(mapGeometryBytes(map));
}

// Builds one entity block. `more` is pasted in as raw key/value text, so callers write its quotes
// themselves.
std::string entity(const std::string& className, const std::string& more) {
    return "{ \"classname\" \"" + className + "\" " + more + " }\n";
}

TEST(MapFactsTest, TellsTheTestMapsSizeSpawnsAndObjectives) {
    const std::string bytes = mapGeometryBytes(testing::planTestMap());
    const MapFacts facts = factsOf(bytes);
    EXPECT_EQ(facts.fileSize, bytes.size());
    EXPECT_EQ(facts.version, 30);
    EXPECT_EQ(facts.playableSpace, (MapBox{{-1024, -512, -64}, {1024, 512, 256}}));
    EXPECT_EQ(facts.terroristSpawns, 2u);
    EXPECT_EQ(facts.counterTerroristSpawns, 3u);
    // 5 is the 2 terrorist spawns plus the 3 counter-terrorist spawns above.
    EXPECT_EQ(facts.playerSlots(), 5u);
    EXPECT_EQ(facts.objectives(),
              (std::vector<Objective>{Objective::BombTargets, Objective::Hostages}));
    EXPECT_EQ(facts.count(MarkKind::BuyZone), 1u);
    EXPECT_FALSE(facts.buyAroundSpawns);
    // No rescue zone: the counter-terrorists' spawns stand in.
    EXPECT_TRUE(facts.rescueAroundSpawns);
    EXPECT_EQ(facts.count(MarkKind::HostageRescue), 0u);
    // 11 marks in all. The checks below pick marks[5], marks[6] and the last one by this order, so
    // a change in how marks are ordered breaks them.
    ASSERT_EQ(facts.marks.size(), 2u + 3u + 1u + 1u + 1u + 3u);
    const MapMark& bombSite = facts.marks[5];
    EXPECT_EQ(bombSite.className, "func_bomb_target");
    // Its area equals the box factsWith's comment gives for brush model *1.
    EXPECT_TRUE(bombSite.brush && bombSite.placed);
    EXPECT_EQ(bombSite.area, (MapBox{{-768, 128, 0}, {-512, 384, 96}}));
    const MapMark& buyZone = facts.marks[6];
    EXPECT_EQ(buyZone.team, MapTeam::Terrorists);
    const MapMark& rescue = facts.marks.back();
    EXPECT_EQ(rescue.kind, MarkKind::HostageRescue);
    EXPECT_TRUE(rescue.aroundSpawn);
    EXPECT_EQ(rescue.reach, kPointZoneReach);
    EXPECT_EQ(rescue.area.mins, (MapVector{800, 400, 36}));
}

// area is compared only when placed is true, so an unplaced mark may hold any box.
struct PlaceCase {
    const char* name;
    std::string entities;
    MapBox area;
    bool placed;
};

// Positions as the game reads them (UTIL_StringToVector: a number before each single space)
// and brush entities by their model's box, moved by their origin.
const PlaceCase kPlaceCases[] = {
    {"an origin",
     entity("info_player_start", "\"origin\" \"1.5 -2 3\""),
     {{1.5, -2, 3}, {1.5, -2, 3}},
     true},
    {"no origin", entity("info_player_start", ""), {}, true},
    {"an origin cut short",
     entity("info_player_start", "\"origin\" \"5\""),
     {{5, 0, 0}, {5, 0, 0}},
     true},
    {"two spaces",
     entity("info_player_start", "\"origin\" \"1  2 3\""),
     {{1, 2, 2}, {1, 2, 2}},
     true},
    {"words", entity("info_player_start", "\"origin\" \"+7x y 9\""), {{7, 0, 9}, {7, 0, 9}}, true},
    {"no number", entity("info_player_start", "\"origin\" \"nan 0 0\""), {}, false},
    {"a brush entity",
     entity("func_bomb_target", "\"model\" \"*1\""),
     {{-768, 128, 0}, {-512, 384, 96}},
     true},
    {"a brush entity moved",
     entity("func_bomb_target", "\"model\" \"*2\" \"origin\" \"10 0 -4\""),
     {{-1014, -512, -4}, {-758, -256, 124}},
     true},
    {"the world's model", entity("func_bomb_target", "\"model\" \"*0\""), {}, false},
    {"a model the map lacks", entity("func_bomb_target", "\"model\" \"*3\""), {}, false},
    {"a model file", entity("func_bomb_target", "\"model\" \"models/a.mdl\""), {}, false},
    {"no model", entity("func_bomb_target", ""), {}, false},
};

TEST(MapFactsTest, PlacesPointsByTheirOriginAndBrushesByTheirModel) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        const MapFacts facts = factsWith(c.entities);
        ASSERT_FALSE(facts.marks.empty());
        // "nan 0 0", *0, *3, a model file path and no model each leave the mark unplaced. No
        // origin at all still places it.
        EXPECT_EQ(facts.marks[0].placed, c.placed);
        if (c.placed) {
            // Under the single-space rule, "1  2 3" reads 1, skips one space and reads " 2 3" as
            // 2, then meets the next space at once and reads "2 3" as 2, giving (1, 2, 2). "+7x y
            // 9" gives 7, then 0 for "y", then 9. A moved brush adds its origin to the model box:
            // *2's (-1024 -512 0)-(-768 -256 128) plus (10 0 -4) is (-1014 -512 -4)-(-758 -256
            // 124).
            EXPECT_EQ(facts.marks[0].area, c.area);
        }
    }
}

struct RuleCase {
    const char* name;
    std::string entities;
    std::vector<Objective> objectives;
    bool buyAroundSpawns;
    bool rescueAroundSpawns;
    // Each mark's kind, its reach and whether it stands around a spawn.
    std::vector<std::tuple<MarkKind, float, bool>> marks;
};

// info_player_deathmatch counts as a terrorist spawn and info_player_start as a counter-terrorist
// one, as the rule cases' marks show.
const std::string kSpawns = entity("info_player_deathmatch", "") + entity("info_player_start", "");

// CheckMapConditions, CBasePlayer::HandleSignals (OLD_CheckBuyZone, OLD_CheckBombTarget,
// OLD_CheckRescueZone) and CHostage::IdleThink.
const RuleCase kRuleCases[] = {
    {"no buy zone: around the spawns",
     kSpawns,
     {},
     true,
     false,
     {{MarkKind::TerroristSpawn, 0, false},
      {MarkKind::CounterTerroristSpawn, 0, false},
      {MarkKind::BuyZone, kBuyReachAroundSpawns, true},
      {MarkKind::BuyZone, kBuyReachAroundSpawns, true}}},
    {"bomb target points",
     kSpawns + entity("func_buyzone", "\"model\" \"*2\"") + entity("info_bomb_target", ""),
     {Objective::BombTargets},
     false,
     false,
     {{MarkKind::TerroristSpawn, 0, false},
      {MarkKind::CounterTerroristSpawn, 0, false},
      {MarkKind::BuyZone, 0, false},
      {MarkKind::BombTarget, kPointZoneReach, false}}},
    {"bomb target points beside a bomb site are not used",
     entity("info_bomb_target", "") + entity("func_bomb_target", "\"model\" \"*1\"") +
         entity("func_buyzone", "\"model\" \"*2\""),
     {Objective::BombTargets},
     false,
     false,
     {{MarkKind::BombTarget, 0, false},
      {MarkKind::BombTarget, 0, false},
      {MarkKind::BuyZone, 0, false}}},
    {"hostages rescued at rescue points",
     entity("func_buyzone", "\"model\" \"*2\"") + entity("hostage_entity", "") +
         entity("monster_scientist", "") + entity("info_hostage_rescue", ""),
     {Objective::Hostages},
     false,
     false,
     {{MarkKind::BuyZone, 0, false},
      {MarkKind::Hostage, 0, false},
      {MarkKind::Hostage, 0, false},
      {MarkKind::HostageRescue, kPointZoneReach, false}}},
    {"hostages rescued at the counter-terrorists' spawns",
     kSpawns + entity("func_buyzone", "\"model\" \"*2\"") + entity("hostage_entity", ""),
     {Objective::Hostages},
     false,
     true,
     {{MarkKind::TerroristSpawn, 0, false},
      {MarkKind::CounterTerroristSpawn, 0, false},
      {MarkKind::BuyZone, 0, false},
      {MarkKind::Hostage, 0, false},
      {MarkKind::HostageRescue, kPointZoneReach, true}}},
    {"a VIP and an escape",
     entity("info_vip_start", "") + entity("func_vip_safetyzone", "\"model\" \"*1\"") +
         entity("func_escapezone", "\"model\" \"*2\"") + entity("func_buyzone", "\"model\" \"*2\""),
     {Objective::Vip, Objective::Escape},
     false,
     false,
     {{MarkKind::VipStart, 0, false},
      {MarkKind::VipSafetyZone, 0, false},
      {MarkKind::EscapeZone, 0, false},
      {MarkKind::BuyZone, 0, false}}},
};

// Reach is 0 where a mark has an area of its own. With no func_buyzone, each spawn gets a BuyZone
// mark of kBuyReachAroundSpawns. Bomb and rescue points get kPointZoneReach, except bomb points
// beside a func_bomb_target, which keep 0. Hostages with no rescue zone add one HostageRescue mark
// around the counter-terrorist spawn.
TEST(MapFactsTest, StandsInWhereTheGameDoes) {
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.name);
        const MapFacts facts = factsWith(c.entities);
        EXPECT_EQ(facts.objectives(), c.objectives);
        EXPECT_EQ(facts.buyAroundSpawns, c.buyAroundSpawns);
        EXPECT_EQ(facts.rescueAroundSpawns, c.rescueAroundSpawns);
        // Each mark is cut down to the tuple the table holds, so the whole list, order included,
        // is compared at once.
        std::vector<std::tuple<MarkKind, float, bool>> marks;
        for (const MapMark& mark : facts.marks)
            marks.emplace_back(mark.kind, mark.reach, mark.aroundSpawn);
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(MapFactsTest, ABuyZoneIsForTheTeamItsKeyNames) {
    // Only "1" and "2" name a team. An empty key, 3, a negative number and one too large for any
    // integer all give MapTeam::Any.
    const std::pair<const char*, MapTeam> cases[] = {
        {"", MapTeam::Any},  {"1", MapTeam::Terrorists}, {"2", MapTeam::CounterTerrorists},
        {"3", MapTeam::Any}, {"-1", MapTeam::Any},       {"99999999999999999999", MapTeam::Any}};
    for (const auto& [team, expected] : cases) {
        SCOPED_TRACE(team);
        const MapFacts facts = factsWith(
            entity("func_buyzone", "\"model\" \"*2\" \"team\" \"" + std::string(team) + "\""));
        // at() throws if no mark was made, failing the case instead of reading past the end.
        EXPECT_EQ(facts.marks.at(0).team, expected);
    }
}

TEST(MapFactsTest, AMapWithoutModelsHasNoPlayableSpace) {
    // With models set to 0 the map has no models, not even the world's, so there is no playable
    // space and playerSlots() is 0.
    testing::MapDescription map;
    map.models = 0;
    const MapFacts facts = factsOf(testing::mapFileBytes(map));
    EXPECT_FALSE(facts.playableSpace);
    EXPECT_EQ(facts.playerSlots(), 0u);
}

} // namespace
} // namespace rotaplan
