/*
 * Tests mapPlan, which turns the world model of a parsed map into a top-down plan: the faces a
 * player can stand on, sorted and shaded by height, the world's box in x and y, and marks for
 * zones and points. Each map goes from bytes through readMapGeometry and mapFacts into mapPlan. In
 * the failing cases here, a plan that can't be drawn comes back with a problem and no faces rather
 * than an exception.
 */
#include "core/maps/MapPlan.h"

#include "tests/support/BytesFile.h"
#include "tests/support/SamplePlanMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::GeometryFace;
using testing::mapGeometryBytes;

MapPlan planOf(const std::string& bytes) {
    testing::BytesFile file(bytes);
    const MapGeometry geometry = readMapGeometry(file);
    return mapPlan(geometry, mapFacts(geometry));
}

// The faces become the one and only model, which the plan takes for the world.
MapPlan planOfWorld(std::vector<GeometryFace> faces) {
    testing::MapGeometryDescription map;
    map.models = {{std::move(faces)}};
    return planOf(mapGeometryBytes(map));
}

// A face's corners are pointCount consecutive entries of the plan's shared points, starting at
// firstPoint.
std::vector<PlanPoint> cornersOf(const MapPlan& plan, const PlanFace& face) {
    return {plan.points.begin() + face.firstPoint,
            plan.points.begin() + face.firstPoint + face.pointCount};
}

TEST(MapPlanTest, DrawsTheFloorsAPlayerSeesLowestFirstOverTheWorldsBox) {
    const MapPlan plan = planOf(mapGeometryBytes(testing::planTestMap()));
    EXPECT_EQ(plan.problem, "");
    EXPECT_EQ(plan.extent, (PlanRect{-1024, -512, 1024, 512}));
    // The pool, the ground, the crate's top; not the crate's sides and bottom, the sky, the
    // clip brush or the trigger.
    ASSERT_EQ(plan.faces.size(), 3u);
    EXPECT_EQ(plan.faces[0].height, -32);
    EXPECT_EQ(plan.faces[1].height, 0);
    EXPECT_EQ(plan.faces[2].height, 128);
    // The comparison checks the order of the corners as well as their positions.
    EXPECT_EQ(cornersOf(plan, plan.faces[2]),
              (std::vector<PlanPoint>{{256, -256}, {256, 256}, {768, 256}, {768, -256}}));
    // Shaded by height: the higher, the lighter.
    auto brightness = [](PlanColour c) { return c.red + c.green + c.blue; };
    EXPECT_LT(brightness(plan.faces[0].fill), brightness(plan.faces[1].fill));
    EXPECT_LT(brightness(plan.faces[1].fill), brightness(plan.faces[2].fill));
    // The zones under the points: the bomb site, the buy zone, the rescue circles, then the
    // spawns and the hostage.
    ASSERT_EQ(plan.marks.size(), 11u);
    EXPECT_EQ(plan.marks[0].kind, MarkKind::BombTarget);
    // Marks 0 to 4 are zones and mark 5 is the first point.
    EXPECT_TRUE(markStyle(plan.marks[4]).zone);
    EXPECT_FALSE(markStyle(plan.marks[5]).zone);
    EXPECT_EQ(plan.marks.back().kind, MarkKind::Hostage);
}

TEST(MapPlanTest, LeavesOutFacesThatLookDownOrSidewaysOrAreNoPolygon) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MapPlan plan = planOfWorld({
        testing::ceilingFace(0, 0, 64, 64, 10),
        {{{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}}, "wall"},
        {{{0, 0, 0}, {0, 64, 0}}, "line"},
        {{{0, 0, 0}, {0, 64, nan}, {64, 64, 0}}, "broken"},
        // A ramp rising north, and a floor.
        {{{0, 0, 0}, {0, 64, 32}, {64, 64, 32}, {64, 0, 0}}, "ramp"},
        testing::floorFace(0, 0, 64, 64, -16),
    });
    ASSERT_EQ(plan.faces.size(), 2u);
    EXPECT_EQ(plan.faces[0].height, -16);
    // The ramp's corners sit at heights 0, 32, 32 and 0, and it is placed at 16, halfway, so it
    // sorts above the floor at -16. The ceiling, the wall, the two-corner line and the face with a
    // NaN corner are all gone.
    EXPECT_EQ(plan.faces[1].height, 16);
}

TEST(MapPlanTest, KnowsTheTexturesNoPlayerSees) {
    for (const char* unseen :
         {"sky",        "SKY_blue",  "env_sky",     "clip",        "CLIPHULL2",    "clipbevel",
          "origin",     "null",      "NULL",        "skip",        "hint",         "HINTSKIP",
          "solidhint",  "splitface", "bevel",       "BOUNDINGBOX", "contentwater", "aaatrigger",
          "AAATRIGGER", "trigger",   "black_HIDDEN"})
        EXPECT_TRUE(isUnseenTexture(unseen)) << unseen;
    for (const char* seen : {"", "floor", "!water", "{fence", "+0button", "scroll", "skyline_x",
                             "trigger_panel", "translucent", "xclip"})
        EXPECT_EQ(isUnseenTexture(seen), std::string_view(seen).starts_with("sky")) << seen;
}

TEST(MapPlanTest, APlanWithoutAWorldSaysWhy) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    testing::MapDescription noModels;
    noModels.models = 0;
    const std::string map = mapGeometryBytes(testing::planTestMap());
    std::string edgePast = map;
    // Writes 0xFFFFFFFF four bytes into lump 12, so that edge 1 names vertex 65535, past the map's
    // 96 vertices, as the expected message reads.
    testing::putLittleEndian32(edgePast, testing::lumpOffset(map, 12) + 4, 0xFFFFFFFFu);
    const Case cases[] = {
        {"no models", testing::mapFileBytes(noModels), "the map has no world model"},
        {"not a map", "<html>", "not a GoldSrc map (BSP version 1836345404)"},
        {"a broken edge", edgePast, "edge 1 names vertex 65535 of 96"},
        {"a flat world", mapGeometryBytes({.models = {{{testing::floorFace(0, 0, 0, 64, 0)}}}}),
         "the world model's box is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MapPlan plan = planOf(c.bytes);
        EXPECT_EQ(plan.problem, c.problem);
        // Every failure leaves the plan with no faces, whichever stage of reading failed.
        EXPECT_TRUE(plan.faces.empty());
    }
}

} // namespace
} // namespace rotaplan
