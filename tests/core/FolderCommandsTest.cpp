/*
 * Exercises the folder commands against a copy of the example game folder in a temporary
 * directory, driving them through one Workspace built over the fixture's settings path, game path
 * string and two entry lists. The tests change gamePath, maps and cycle directly and expect the
 * commands to read and change those same objects. A Snapshot taken before a command and compared
 * after shows that refusals and failures leave everything unchanged, or change only the fields a
 * test names. Failures are provoked with a FIFO or a folder in place of a file, or with a lowered
 * list capacity, and must arrive as PlatformError.
 */
#include "FolderCommands.h"
#include "CycleFile.h"
#include "EntryList.h"
#include "GameFolder.h"
#include "MapCatalog.h"
#include "PlatformError.h"
#include "Settings.h"
#include "TempDir.h"
#include "Workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace rotaplan {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;
using Box = CommandResult::Box;
using Lines = std::vector<std::string>;

// The commands' message texts, compared verbatim, so any change of wording in the commands must be
// made here too.
constexpr const char* kNotValidPath = "Is not a valid path!";
constexpr const char* kCycleFileNotFound =
    "File 'mapcycle.txt' not found! Please go to 'File -> Change path' and specify the path to "
    "Your 'cstrike' folder.";
constexpr const char* kMapsFolderNotFound =
    "Folder 'maps' not found! Please go to 'File -> Change path' and specify the path to Your "
    "'cstrike' folder.";
constexpr const char* kPathNotSet =
    "Path is not set! Please go to 'File -> Change path' and specify the path to Your 'cstrike' "
    "folder.";
constexpr const char* kEmptyListToSave = "Due to errors, You cannot save an empty list...";

// The example folder's rotation in file order, as a load leaves it in the cycle list.
const Lines kExampleCycle = {"dust_valley", "harbor_run", "ARENA2", "lumber_mill", "ice_works"};
// The maps list after a scan of the example folder, in the order that list keeps: letter case
// plays no part in it, as Office_Tower after night_market shows.
const Lines kExampleMaps = {".secret_base", "ARENA2",       "canyon_pass", "dust_valley",
                            "frost_bite",   "harbor_run",   "ice_works",   "lumber_mill",
                            "night_market", "Office_Tower", "rail_yard",   "Summit_Station",
                            "workshop"};
// The fixture preloads these, so a test can tell whether a command replaced, cleared or kept each
// list.
const Lines kOldCycle = {"old_a", "old_b", "old_c"};
const Lines kOldMaps = {"old_map"};

// Everything a command may change, to compare before and after.
struct Snapshot {
    std::string settings;
    std::string gamePath;
    Lines cycle;
    int cycleCurrent;
    Lines maps;
    // Bytes of mapcycle.txt in the example folder, read from game and not from gamePath, so a save
    // to another folder would not show here.
    std::string cycleFile;

    // The defaulted comparison checks every field, so one EXPECT_EQ proves that nothing a command
    // may touch has changed.
    bool operator==(const Snapshot&) const = default;
};

class FolderCommandsTest : public ::testing::Test {
protected:
    // Current index 1 lets the tests see whether a load resets it to 0, a failed one keeps it, or
    // a cleared list reports -1.
    FolderCommandsTest() {
        cycle.appendBatch(kOldCycle);
        cycle.setCurrent(1);
        maps.appendBatch(kOldMaps);
    }

    std::string fileOrNothing(const std::string& path) const {
        return std::filesystem::is_regular_file(path) ? readBytes(path) : "<none>";
    }

    Snapshot snapshot() const {
        return {fileOrNothing(settingsPath), gamePath,       cycle.entries(),
                cycle.currentIndex(),        maps.entries(), fileOrNothing(cycleFilePath(game))};
    }

    // Writes through writeRememberedFolder, the same writer applyChosenFolder uses, so reloads
    // read settings in the tool's own format.
    void remember(const std::string& folder) { writeRememberedFolder(settingsPath, folder); }

    // The order of the members matters: game and settingsPath are derived from dir, and catalog
    // and workspace take the lists and gamePath that are declared before them.
    TempDir dir;
    const std::string game = dir.copyExampleGameFolder();
    const std::string settingsPath = dir.file("settings.ini");
    std::string gamePath;
    // Only the maps list gets this style; the cycle list uses the default one.
    EntryList maps{ListStyle{true, true}};
    EntryList cycle;
    MapCatalog catalog{maps};
    Workspace workspace{settingsPath, gamePath, maps, cycle, catalog};
};

// Also requires the window to stay open, since every message box in these tests leaves the dialog
// up.
void expectBox(const CommandResult& result, Box box, const std::string& message) {
    EXPECT_EQ(result.box, box);
    EXPECT_EQ(result.message, message);
    EXPECT_FALSE(result.closeWindow);
}

// A normal return fails the test; an exception of another type escapes and gtest fails the test
// for it.
void expectPlatformError(const std::function<void()>& command, const std::string& message) {
    try {
        command();
        ADD_FAILURE() << "no platform error, expected: " << message;
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.what(), message);
    }
}

// Builds the open-failure text: the path in double quotes, a full stop, then the system's reason.
std::string openError(const std::string& path, const char* reason) {
    return "Cannot open file \"" + path + "\". " + reason;
}

// A valid folder is remembered in the settings, becomes gamePath, has its rotation loaded with the
// first entry current and its maps scanned, and the dialog closes without a message.
TEST_F(FolderCommandsTest, ApplyChosenFolderFillsEverythingAndClosesTheDialog) {
    CommandResult result = applyChosenFolder(workspace, game);

    EXPECT_EQ(result.box, Box::None);
    EXPECT_TRUE(result.closeWindow);
    EXPECT_EQ(readRememberedFolder(settingsPath), game);
    EXPECT_EQ(gamePath, game);
    EXPECT_EQ(cycle.entries(), kExampleCycle);
    EXPECT_EQ(cycle.currentIndex(), 0);
    EXPECT_EQ(maps.entries(), kExampleMaps);

    // A save right after it writes into the accepted folder.
    cycle.append("added");
    EXPECT_EQ(save(workspace).box, Box::None);
    // Each entry ends in CRLF, and the entry added after the load comes last.
    EXPECT_EQ(readBytes(cycleFilePath(game)),
              "dust_valley\r\nharbor_run\r\nARENA2\r\nlumber_mill\r\nice_works\r\nadded\r\n");
}

// Refused folders are a trailing slash, an empty path, one with mapcycle.txt but no maps folder,
// and a full copy of the game folder under another name, so the check looks at the folder's name
// as well as its content.
TEST_F(FolderCommandsTest, ApplyChosenFolderRefusesWhatFailsTheCheck) {
    std::filesystem::create_directories(dir.file("nomaps/cstrike"));
    writeBytes(dir.file("nomaps/cstrike/mapcycle.txt"), "x\r\n");
    std::filesystem::copy(game, dir.file("other"), std::filesystem::copy_options::recursive);

    for (const std::string& folder :
         {game + "/", std::string(), dir.file("nomaps/cstrike"), dir.file("other")}) {
        SCOPED_TRACE(folder);
        Snapshot before = snapshot();
        expectBox(applyChosenFolder(workspace, folder), Box::Error, kNotValidPath);
        // Nothing changes on a refusal, the settings file included.
        EXPECT_EQ(snapshot(), before);
    }
}

// A folder at the settings path makes the write fail; since gamePath and both lists stay as they
// were, the settings are written before anything else is touched.
TEST_F(FolderCommandsTest, ApplyChosenFolderFailingToWriteTheSettingsChangesNothing) {
    std::filesystem::create_directory(settingsPath);
    Snapshot before = snapshot();

    expectPlatformError([&] { applyChosenFolder(workspace, game); },
                        "Unable to write to " + settingsPath);
    EXPECT_EQ(snapshot(), before);
}

// A FIFO in place of mapcycle.txt makes the open fail after the settings are written and gamePath
// is set; both stay, while the lists keep their old entries and index 1.
TEST_F(FolderCommandsTest, ApplyChosenFolderFailingToLoadKeepsTheSettingsAndThePath) {
    std::filesystem::remove(cycleFilePath(game));
    ASSERT_EQ(::mkfifo(cycleFilePath(game).c_str(), 0644), 0);

    expectPlatformError([&] { applyChosenFolder(workspace, game); },
                        openError(cycleFilePath(game), "Invalid argument"));
    EXPECT_EQ(readRememberedFolder(settingsPath), game);
    EXPECT_EQ(gamePath, game);
    EXPECT_EQ(cycle.entries(), kOldCycle);
    EXPECT_EQ(cycle.currentIndex(), 1);
    EXPECT_EQ(maps.entries(), kOldMaps);
}

TEST_F(FolderCommandsTest, ApplyChosenFolderFailingToScanKeepsTheLoadedCycle) {
    // With room for three entries the scan throws after the rotation has loaded; the maps list
    // ends holding exactly 3.
    maps.setCapacity(3);

    expectPlatformError([&] { applyChosenFolder(workspace, game); }, kUnableToInsertLine);
    EXPECT_EQ(gamePath, game);
    EXPECT_EQ(cycle.entries(), kExampleCycle);
    EXPECT_EQ(maps.count(), 3);
}

// With the folder renamed and its maps folder gone, the reload still succeeds: it takes the path
// from the settings rather than from gamePath, needs only mapcycle.txt, and neither handler
// rescans the maps.
TEST_F(FolderCommandsTest, BothReloadHandlersLoadTheRememberedCycle) {
    std::filesystem::rename(game, dir.file("not-a-game-folder"));
    std::filesystem::remove_all(dir.file("not-a-game-folder/maps"));
    remember(dir.file("not-a-game-folder"));

    for (ReloadHandler handler : {ReloadHandler::MenuEntry, ReloadHandler::Button}) {
        // A stale entry and a stale path on each round show that the handler replaced both.
        cycle.clear();
        cycle.append("stale");
        gamePath = "stale";

        CommandResult result = reloadCycle(workspace, handler);

        EXPECT_EQ(result.box, Box::None);
        EXPECT_FALSE(result.closeWindow);
        EXPECT_EQ(gamePath, dir.file("not-a-game-folder"));
        EXPECT_EQ(cycle.entries(), kExampleCycle);
        EXPECT_EQ(cycle.currentIndex(), 0);
        EXPECT_EQ(maps.entries(), kOldMaps);
    }
}

// Four remembered folders that give no readable cycle file; gamePathAfter is the remembered path,
// or empty when there is none, which gamePath takes even though the reload is refused.
TEST_F(FolderCommandsTest, ReloadWithoutACycleFileShowsItsMessage) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string gamePathAfter;
    };
    const std::string noCycle = dir.file("nocycle/cstrike");
    std::filesystem::create_directories(noCycle + "/maps");
    const Case cases[] = {
        {"settings deleted", [&] { std::filesystem::remove(settingsPath); }, ""},
        {"path empty", [&] { remember(""); }, ""},
        {"no mapcycle.txt", [&] { remember(noCycle); }, noCycle},
        {"mapcycle.txt is a folder",
         [&] {
             std::filesystem::create_directory(cycleFilePath(noCycle));
             remember(noCycle);
         },
         noCycle},
    };
    for (const Case& c : cases) {
        for (ReloadHandler handler : {ReloadHandler::MenuEntry, ReloadHandler::Button}) {
            SCOPED_TRACE(c.name);
            // Restores the remembered folder on each round, because the case before may have
            // deleted or changed the settings.
            remember(game);
            c.arrange();
            gamePath = game;
            // gamePath is set to game only now, so the snapshot records the state just before the
            // reload.
            Snapshot before = snapshot();

            expectBox(reloadCycle(workspace, handler), Box::Error, kCycleFileNotFound);

            Snapshot expected = before;
            expected.gamePath = c.gamePathAfter;
            EXPECT_EQ(snapshot(), expected);
        }
    }
}

// On the same open failure the two handlers part ways: MenuEntry keeps the old rotation and index
// 1, while Button has emptied the list first, leaving count 0 and index -1. Both set gamePath and
// leave the maps alone.
TEST_F(FolderCommandsTest, ReloadHandlersDifferWhenTheFileCannotBeOpened) {
    remember(game);
    std::filesystem::remove(cycleFilePath(game));
    ASSERT_EQ(::mkfifo(cycleFilePath(game).c_str(), 0644), 0);
    const std::string error = openError(cycleFilePath(game), "Invalid argument");

    expectPlatformError([&] { reloadCycle(workspace, ReloadHandler::MenuEntry); }, error);
    EXPECT_EQ(gamePath, game);
    EXPECT_EQ(cycle.entries(), kOldCycle);
    EXPECT_EQ(cycle.currentIndex(), 1);

    // Cleared so that the Button call is seen to set gamePath again.
    gamePath.clear();
    expectPlatformError([&] { reloadCycle(workspace, ReloadHandler::Button); }, error);
    EXPECT_EQ(gamePath, game);
    EXPECT_EQ(cycle.count(), 0);
    EXPECT_EQ(cycle.currentIndex(), -1);
    EXPECT_EQ(maps.entries(), kOldMaps);
}

// mapcycle.txt is removed, so the rescan is shown to need only the maps folder; it takes the path
// from the settings, makes the first map current and leaves the rotation alone.
TEST_F(FolderCommandsTest, RescanFillsTheMapsFromTheRememberedFolder) {
    std::filesystem::rename(game, dir.file("elsewhere"));
    std::filesystem::remove(dir.file("elsewhere/mapcycle.txt"));
    remember(dir.file("elsewhere"));

    CommandResult result = rescanMapsFolder(workspace);

    EXPECT_EQ(result.box, Box::None);
    EXPECT_FALSE(result.closeWindow);
    EXPECT_EQ(gamePath, dir.file("elsewhere"));
    EXPECT_EQ(maps.entries(), kExampleMaps);
    EXPECT_EQ(maps.currentIndex(), 0);
    EXPECT_EQ(cycle.entries(), kOldCycle);

    // An empty maps folder is no error: the list just ends empty.
    std::filesystem::remove_all(dir.file("elsewhere/maps"));
    std::filesystem::create_directory(dir.file("elsewhere/maps"));
    EXPECT_EQ(rescanMapsFolder(workspace).box, Box::None);
    EXPECT_EQ(maps.count(), 0);
}

// An empty remembered path and a 'maps' that is a regular file both give the maps-folder message,
// and gamePath takes the remembered value even so.
TEST_F(FolderCommandsTest, RescanWithoutAMapsFolderShowsItsMessage) {
    const std::string mapsIsAFile = dir.file("flat/cstrike");
    std::filesystem::create_directories(mapsIsAFile);
    writeBytes(mapsFolderPath(mapsIsAFile), "");
    for (const std::string& remembered : {std::string(), mapsIsAFile}) {
        SCOPED_TRACE(remembered);
        remember(remembered);
        gamePath = game;
        Snapshot before = snapshot();

        expectBox(rescanMapsFolder(workspace), Box::Error, kMapsFolderNotFound);

        Snapshot expected = before;
        expected.gamePath = remembered;
        EXPECT_EQ(snapshot(), expected);
    }
}

// The settings point to another folder, yet both save commands write to gamePath, and only the
// cycle file changes.
TEST_F(FolderCommandsTest, SaveWritesToTheCurrentGamePathNotToTheSettings) {
    remember(dir.file("somewhere/else/cstrike"));
    gamePath = game;

    // Both are plain functions, so comparing the pointer with saveAndExit tells which command ran;
    // only saveAndExit closes the window.
    for (auto command : {save, saveAndExit}) {
        // The file is reset each round so the second command is seen to overwrite it again.
        writeBytes(cycleFilePath(game), "previous\r\n");
        Snapshot before = snapshot();

        CommandResult result = command(workspace);

        EXPECT_EQ(result.box, Box::None);
        EXPECT_EQ(result.closeWindow, command == saveAndExit);
        EXPECT_EQ(readBytes(cycleFilePath(game)), "old_a\r\nold_b\r\nold_c\r\n");
        Snapshot expected = before;
        expected.cycleFile = readBytes(cycleFilePath(game));
        EXPECT_EQ(snapshot(), expected);
    }
}

// The check for an empty list comes before the check for a path: an empty list without a path
// still gets the information box, not the path error.
TEST_F(FolderCommandsTest, SaveRefusalsWriteNothingAndKeepTheWindowOpen) {
    struct Case {
        const char* name;
        Lines entries;
        std::string gamePath;
        Box box;
        const char* message;
    };
    const Case cases[] = {
        {"empty list", {}, game, Box::Information, kEmptyListToSave},
        {"empty list, no path", {}, "", Box::Information, kEmptyListToSave},
        {"no path", {"a"}, "", Box::Error, kPathNotSet},
    };
    for (const Case& c : cases) {
        for (auto command : {save, saveAndExit}) {
            SCOPED_TRACE(c.name);
            cycle.clear();
            cycle.appendBatch(c.entries);
            gamePath = c.gamePath;
            Snapshot before = snapshot();

            expectBox(command(workspace), c.box, c.message);
            EXPECT_EQ(snapshot(), before);
        }
    }
}

// A folder at the cycle path makes creating the file fail with "Is a directory"; the error escapes
// both commands, and nothing changes.
TEST_F(FolderCommandsTest, SaveThatCannotCreateTheFileKeepsTheWindowOpen) {
    gamePath = game;
    std::filesystem::remove(cycleFilePath(game));
    std::filesystem::create_directory(cycleFilePath(game));
    Snapshot before = snapshot();

    for (auto command : {save, saveAndExit}) {
        expectPlatformError([&] { command(workspace); },
                            "Cannot create file \"" + cycleFilePath(game) + "\". Is a directory");
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(FolderCommandsTest, ExitClosesWithoutWritingAnything) {
    remember(game);
    gamePath = game;
    Snapshot before = snapshot();

    // Takes no workspace: exiting only closes the window and writes nothing.
    CommandResult result = exitProgram();

    EXPECT_EQ(result.box, Box::None);
    EXPECT_TRUE(result.closeWindow);
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace rotaplan
