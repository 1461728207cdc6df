#include "core/maps/PlanSvg.h"

#include "tests/support/BytesFile.h"
#include "tests/support/SamplePlanMaps.h"

#include <gtest/gtest.h>

#include <string>

namespace rotaplan {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PlanSvgTest, DrawsThePlanNorthUpInTheWorldsUnits) {
    const std::string bytes = testing::mapGeometryBytes(testing::planTestMap());
    testing::BytesFile file(bytes);
    const MapGeometry geometry = readMapGeometry(file);
    const MapPlan plan = mapPlan(geometry, mapFacts(geometry));
    const std::string svg = planSvg(plan);

    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    // The world's box, its north edge (y 512) at the top.
    EXPECT_NE(svg.find("viewBox=\"-1024 -512 2048 1024\""), std::string::npos);
    // Each face closed once; the crate's top with y turned south.
    EXPECT_EQ(occurrences(svg, "Z"), plan.faces.size());
    EXPECT_NE(svg.find("M256 256L256 -256L768 -256L768 256Z"), std::string::npos);
    // The bomb site's box, a spawn's dot and a rescue circle, each named.
    EXPECT_EQ(occurrences(svg, "<title>"), plan.marks.size());
    EXPECT_NE(
        svg.find("x=\"-768\" y=\"-384\" width=\"256\" height=\"256\"><title>func_bomb_target"),
        std::string::npos);
    EXPECT_NE(svg.find("cx=\"-900\" cy=\"400\" r=\"17.1\"><title>info_player_deathmatch"),
              std::string::npos);
    EXPECT_NE(svg.find("r=\"256\"><title>hostage rescue around info_player_start"),
              std::string::npos);
}

} // namespace
} // namespace rotaplan
