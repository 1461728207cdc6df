/*
 * Exercises runStartup, which reads the remembered folder from the settings file, copies it into
 * gamePath and, only when the folder passes the check, loads the rotation and then scans the maps.
 * A successful start returns ListsFilled; anything short of a usable folder returns FolderNeeded
 * with both lists left empty. A failure while loading or scanning escapes as PlatformError, and
 * whatever was done before the failure stays done. Each test writes the settings file by hand over
 * a copy of the example game folder in a temporary directory.
 */
#include "Startup.h"
#include "EntryList.h"
#include "GameFolder.h"
#include "MapCatalog.h"
#include "PlatformError.h"
#include "ProcessHelpers.h"
#include "Settings.h"
#include "TempDir.h"
#include "Workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/file.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::LockHolder;
using testing::TempDir;
using testing::writeBytes;
using Lines = std::vector<std::string>;

const Lines kExampleCycle = {"dust_valley", "harbor_run", "ARENA2", "lumber_mill", "ice_works"};
const Lines kExampleMaps = {".secret_base", "ARENA2",       "canyon_pass", "dust_valley",
                            "frost_bite",   "harbor_run",   "ice_works",   "lumber_mill",
                            "night_market", "Office_Tower", "rail_yard",   "Summit_Station",
                            "workshop"};

class StartupTest : public ::testing::Test {
protected:
    // Writes the INI text by hand, with LF line endings, so these tests do not depend on
    // writeRememberedFolder; the last test covers that writer separately.
    void remember(const std::string& folder) {
        writeBytes(settingsPath, "[SETTINGS]\npath=" + folder + "\n");
    }
    // An empty cycle list reports current index -1.
    void expectListsEmpty() const {
        EXPECT_EQ(cycle.count(), 0);
        EXPECT_EQ(cycle.currentIndex(), -1);
        EXPECT_EQ(maps.count(), 0);
    }

    TempDir dir;
    const std::string game = dir.copyExampleGameFolder();
    std::string settingsPath = dir.file("settings.ini");
    std::string gamePath;
    EntryList maps{ListStyle{true, true}};
    EntryList cycle;
    MapCatalog catalog{maps};
    Workspace workspace{settingsPath, gamePath, maps, cycle, catalog};
};

TEST_F(StartupTest, ARememberedGameFolderFillsBothLists) {
    remember(game);
    EXPECT_EQ(runStartup(workspace), StartupOutcome::ListsFilled);
    EXPECT_EQ(gamePath, game);
    EXPECT_EQ(cycle.entries(), kExampleCycle);
    EXPECT_EQ(cycle.currentIndex(), 0);
    EXPECT_EQ(maps.entries(), kExampleMaps);
    // After a scan the first map is both selected and current.
    EXPECT_TRUE(maps.isSelected(0));
    EXPECT_EQ(maps.currentIndex(), 0);
}

TEST_F(StartupTest, NoSettingsFileNeedsAFolder) {
    EXPECT_EQ(runStartup(workspace), StartupOutcome::FolderNeeded);
    EXPECT_EQ(gamePath, "");
    expectListsEmpty();
}

TEST_F(StartupTest, ASettingsFileThatIsAFolderCountsAsMissing) {
    // A folder at the settings path counts the same as no settings file.
    stdfs::create_directory(settingsPath);
    EXPECT_EQ(runStartup(workspace), StartupOutcome::FolderNeeded);
    EXPECT_EQ(gamePath, "");
    expectListsEmpty();
}

TEST_F(StartupTest, AnEmptySettingsPathNeedsAFolder) {
    // Replaces the workspace's settings with one built from an empty path.
    workspace.settings = SettingsFiles("");
    EXPECT_EQ(runStartup(workspace), StartupOutcome::FolderNeeded);
    EXPECT_EQ(gamePath, "");
}

TEST_F(StartupTest, NoPathInTheSettingsFileNeedsAFolder) {
    // A missing path key, an empty value, the key in another section, and an empty file all count
    // as no path; starting from "before" shows that startup then clears gamePath.
    for (const char* text : {"[SETTINGS]\n", "[SETTINGS]\npath=\n", "[OTHER]\npath=x\n", ""}) {
        gamePath = "before";
        writeBytes(settingsPath, text);
        EXPECT_EQ(runStartup(workspace), StartupOutcome::FolderNeeded) << text;
        EXPECT_EQ(gamePath, "") << text;
        expectListsEmpty();
    }
}

// A refused folder is still copied into gamePath, while the lists stay empty.
TEST_F(StartupTest, AFolderThatFailsTheCheckNeedsAFolderAndIsKept) {
    // create_directory is needed first, since the recursive copy fills an existing folder with the
    // game folder's content.
    stdfs::create_directory(dir.file("CSTRIKE"));
    stdfs::copy(game, dir.file("CSTRIKE"), stdfs::copy_options::recursive);
    // Trailing slash, the right content under an upper-case name, a relative name and a path that
    // does not exist: each fails the check.
    const std::string failing[] = {game + "/", dir.file("CSTRIKE"), "cs", dir.file("no/cstrike")};
    for (const std::string& folder : failing) {
        remember(folder);
        EXPECT_EQ(runStartup(workspace), StartupOutcome::FolderNeeded) << folder;
        EXPECT_EQ(gamePath, folder);
        expectListsEmpty();
    }
    // A folder named mapcycle.txt fails the check as well.
    stdfs::remove(game + "/mapcycle.txt");
    stdfs::create_directory(game + "/mapcycle.txt");
    remember(game);
    EXPECT_EQ(runStartup(workspace), StartupOutcome::FolderNeeded);
    EXPECT_EQ(gamePath, game);
}

// An empty rotation still counts as filled: the cycle is empty with index -1, and the maps are
// scanned.
TEST_F(StartupTest, AnEmptyCycleFileStillScansTheMaps) {
    writeBytes(game + "/mapcycle.txt", "");
    remember(game);
    EXPECT_EQ(runStartup(workspace), StartupOutcome::ListsFilled);
    EXPECT_EQ(cycle.count(), 0);
    EXPECT_EQ(cycle.currentIndex(), -1);
    EXPECT_EQ(maps.entries(), kExampleMaps);
}

TEST_F(StartupTest, AMapsFolderWithoutMapsLeavesTheMapsEmpty) {
    stdfs::remove_all(game + "/maps");
    stdfs::create_directory(game + "/maps");
    // A file without the map extension is not listed, so the maps list stays empty and reports
    // index -1.
    writeBytes(game + "/maps/readme.txt", "");
    remember(game);
    EXPECT_EQ(runStartup(workspace), StartupOutcome::ListsFilled);
    EXPECT_EQ(cycle.entries(), kExampleCycle);
    EXPECT_EQ(maps.count(), 0);
    EXPECT_EQ(maps.currentIndex(), -1);
}

TEST_F(StartupTest, AFailedLoadReachesTheCallerWithTheFolderKept) {
    remember(game);
    // Holds an exclusive lock on mapcycle.txt for the test, so the load fails; the expected reason
    // is the system's text for a lock held elsewhere.
    LockHolder other(cycleFilePath(game), LOCK_EX);
    try {
        runStartup(workspace);
        ADD_FAILURE() << "no platform error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + cycleFilePath(game) +
                                                 "\". Resource temporarily unavailable");
    }
    EXPECT_EQ(gamePath, game);
    // gamePath is set before the load, and the empty maps list shows that the scan never ran.
    expectListsEmpty(); // the scan after the load did not run
}

TEST_F(StartupTest, AFailedScanReachesTheCallerWithTheCycleLoaded) {
    remember(game);
    // With room for four maps the scan throws after the rotation has loaded; the four inserted
    // entries stay and none is current.
    maps.setCapacity(4);
    try {
        runStartup(workspace);
        ADD_FAILURE() << "no platform error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to insert a line");
    }
    EXPECT_EQ(gamePath, game);
    EXPECT_EQ(cycle.entries(), kExampleCycle);
    EXPECT_EQ(maps.count(), 4);
    EXPECT_EQ(maps.currentIndex(), -1);
}

TEST_F(StartupTest, TheSettingsFileTheToolWroteStartsTheNextRun) {
    // Settings written by the tool's own writer are read back by startup.
    writeRememberedFolder(settingsPath, game);
    EXPECT_EQ(runStartup(workspace), StartupOutcome::ListsFilled);
    EXPECT_EQ(gamePath, game);
}

} // namespace
} // namespace rotaplan
