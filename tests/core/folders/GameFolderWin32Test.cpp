#include "core/folders/LocalGameFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace rotaplan {
namespace {

TEST(GameFolder, DerivedPathsAppendTheLiteralsWithBackslashes) {
    EXPECT_EQ(cycleFilePath("C:\\hlds\\cstrike"), "C:\\hlds\\cstrike\\mapcycle.txt");
    EXPECT_EQ(mapsFolderPath("C:\\hlds\\cstrike"), "C:\\hlds\\cstrike\\maps");
    EXPECT_EQ(scanFolderPath("C:\\hlds\\cstrike"), "C:\\hlds\\cstrike\\maps\\");
    // Nothing is added, removed or made absolute, forward slashes included.
    EXPECT_EQ(cycleFilePath("C:/hlds/cstrike/"), "C:/hlds/cstrike/\\mapcycle.txt");
    EXPECT_EQ(mapsFolderPath(""), "\\maps");
}

} // namespace
} // namespace rotaplan
