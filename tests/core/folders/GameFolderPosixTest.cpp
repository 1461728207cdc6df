/*
 * Checks that each derived game-folder path is just the fixed suffix appended to the given text,
 * with no normalising, as the inputs "cstrike/", "" and " x " show.
 */
#include "core/folders/GameFiles.h"
#include "core/folders/LocalGameFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace rotaplan {
namespace {

TEST(GameFolder, DerivedPathsAppendTheLiteralsAsTheyAre) {
    EXPECT_EQ(cycleFilePath("/srv/cstrike"), "/srv/cstrike/mapcycle.txt");
    EXPECT_EQ(mapsFolderPath("/srv/cstrike"), "/srv/cstrike/maps");
    EXPECT_EQ(scanFolderPath("/srv/cstrike"), "/srv/cstrike/maps/");
    EXPECT_STREQ(kMapMask, "*.bsp");
    // Nothing is added, removed or made absolute.
    EXPECT_EQ(cycleFilePath("cstrike/"), "cstrike//mapcycle.txt");
    EXPECT_EQ(mapsFolderPath(""), "/maps");
    EXPECT_EQ(scanFolderPath(" x "), " x /maps/");
}

} // namespace
} // namespace rotaplan
