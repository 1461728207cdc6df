/*
 * Checks readMapPlanFiles, which gathers a map's facts and plan from its .bsp in a game folder and
 * adds its overview description and image when both can be used, or else the reason they were left
 * out. The fixture writes the sample plan map as cstrike/maps/de_plan.bsp in a fresh temporary
 * folder. read() opens that folder anew on each call, so a test can rewrite files and read again.
 */
#include "core/maps/MapPlanFiles.h"

#include "core/folders/LocalGameFolder.h"
#include "tests/support/SamplePlanMaps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace rotaplan {
namespace {

class MapPlanFilesTest : public ::testing::Test {
protected:
    MapPlanFilesTest() {
        std::filesystem::create_directories(dir.path() / "cstrike" / "maps");
        std::filesystem::create_directories(dir.path() / "cstrike" / "overviews");
        testing::writeBytes(dir.file("cstrike/maps/de_plan.bsp"),
                            testing::mapGeometryBytes(testing::planTestMap()));
    }

    MapPlanFiles read() {
        LocalGameFolder folder(dir.file("cstrike"));
        return readMapPlanFiles(folder, "cstrike/maps/de_plan.bsp", "de_plan");
    }

    testing::TempDir dir;
};

TEST_F(MapPlanFilesTest, AMapWithoutAnOverviewHasItsPlan) {
    const MapPlanFiles files = read();
    EXPECT_EQ(files.facts.playerSlots(), 5u);
    EXPECT_EQ(files.plan.faces.size(), 3u);
    EXPECT_FALSE(files.overview);
    // With no description file there is neither an overview nor a problem, so a missing overview
    // is not reported.
    EXPECT_EQ(files.overviewProblem, "");
}

TEST_F(MapPlanFilesTest, TakesTheOverviewAndTheImageItNamesInAnyLetterCase) {
    // The description file, the path it names and the image on disk each use a different letter
    // case, and the named path uses a backslash; all still lead to the same files.
    testing::writeBytes(dir.file("cstrike/overviews/DE_PLAN.txt"),
                        "global { zoom 2 } layer { image \"overviews\\De_Plan.bmp\" }");
    testing::writeBytes(dir.file("cstrike/overviews/de_plan.bmp"), "BM pixels");
    const MapPlanFiles files = read();
    ASSERT_TRUE(files.overview) << files.overviewProblem;
    EXPECT_EQ(files.overview->zoom, 2);
    EXPECT_EQ(files.overviewImage, "BM pixels");
    EXPECT_EQ(files.plan.faces.size(), 3u);
}

TEST_F(MapPlanFilesTest, AnOverviewThatCantBeUsedIsLeftOutWithItsReason) {
    const std::string txt = dir.file("cstrike/overviews/de_plan.txt");
    testing::writeBytes(txt, "layer { image overviews/de_plan.bmp }");
    EXPECT_EQ(read().overviewProblem,
              txt + ": its image overviews/de_plan.bmp is not in the game folder");
    testing::writeBytes(txt, "global { zoom 0 } layer { image overviews/de_plan.bmp }");
    EXPECT_EQ(read().overviewProblem, txt + ": its zoom or origin is no usable number");
}

} // namespace
} // namespace rotaplan
