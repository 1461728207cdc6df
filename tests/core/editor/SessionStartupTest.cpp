/*
 * Tests how a Session starts up from its settings: start reads the remembered game folder, checks
 * it, loads the cycle file and then scans the maps folder, and returns ListsFilled or FolderNeeded
 * or throws. The fixture copies an example game folder into a temporary directory and builds one
 * Session whose settings path lies there but is not yet written. Tests then write that file and
 * read what start left in the session's two lists through the fixture's references. Loops that
 * call start more than once expect each call to reset the game path and both lists before it tries
 * the folder. When settings can't be read, the tests expect applyChosenFolder to serve the run and
 * report which file was left alone.
 */
#include "core/editor/Session.h"
#include "core/folders/LocalGameFolder.h"
#include "core/rotation/CycleFile.h"
#include "core/settings/Settings.h"
#include "fs/FileSystem.h"
#include "fs/InterruptedSave.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/support/SampleGameFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::FileHeldOpen;
using testing::HeldFor;
using testing::kSampleCycleLines;
using testing::kSampleMapNames;
using testing::TempDir;
using testing::thrownMessage;
using testing::writeBytes;

class SessionStartupTest : public ::testing::Test {
protected:
    // Overwrites the whole settings file with a single [SETTINGS] section holding a path key, so a
    // loop can remember a new folder on each round.
    void remember(const std::string& folder) {
        writeBytes(settingsPath, "[SETTINGS]\npath=" + folder + "\n");
    }
    // A current index of -1 means no entry is current, which is the state of an empty list.
    void expectListsEmpty() const {
        EXPECT_EQ(cycle.count(), 0);
        EXPECT_EQ(cycle.currentIndex(), -1);
        EXPECT_EQ(maps.count(), 0);
    }

    // Members are built in the order declared, so dir must come first: game, settingsPath and
    // session are all built from it.
    TempDir dir;
    const std::string game = dir.copyExampleGameFolder();
    std::string settingsPath = dir.file("settings.ini");
    Session session{settingsPath};
    // These references stay bound to the session's own lists, so they show whatever each start or
    // reload leaves there.
    EntryList& maps = session.maps();
    EntryList& cycle = session.cycle();
};

// After a full start the first cycle line is current, and the first map is both selected and
// current.
TEST_F(SessionStartupTest, ARememberedGameFolderFillsBothLists) {
    remember(game);
    EXPECT_EQ(session.start(), StartupOutcome::ListsFilled);
    EXPECT_EQ(session.gamePath(), game);
    EXPECT_EQ(cycle.entries(), kSampleCycleLines);
    EXPECT_EQ(cycle.currentIndex(), 0);
    EXPECT_EQ(maps.entries(), kSampleMapNames);
    EXPECT_TRUE(maps.isSelected(0));
    EXPECT_EQ(maps.currentIndex(), 0);
}

// A missing settings file is not an error: the user is simply asked for a folder.
TEST_F(SessionStartupTest, NoSettingsFileNeedsAFolder) {
    EXPECT_EQ(session.start(), StartupOutcome::FolderNeeded);
    EXPECT_EQ(session.gamePath(), "");
    expectListsEmpty();
}

// Only the prefix is compared, because the rest is the system's error text.
TEST_F(SessionStartupTest, ASettingsFileThatIsAFolderIsAnErrorNamingIt) {
    stdfs::create_directory(settingsPath);
    const std::string message = thrownMessage([&] { session.start(); });
    EXPECT_TRUE(message.starts_with("Cannot read settings file '" + settingsPath + "': "))
        << message;
    expectListsEmpty();
}

// After a start that could not read the settings, a chosen folder is the game folder for the
// run: applied, told once, used by reload and rescan, and never written over the file.
TEST_F(SessionStartupTest, AfterUnreadableSettingsTheChosenFolderServesThisRunOnly) {
    stdfs::create_directory(settingsPath);
    EXPECT_FALSE(thrownMessage([&] { session.start(); }).empty());
    EXPECT_EQ(session.unreadableSettings(), settingsPath);

    const CommandResult first = session.applyChosenFolder(game);
    EXPECT_EQ(first.outcome, CommandOutcome::DoneForThisRunOnly);
    EXPECT_EQ(first.file, settingsPath);
    EXPECT_EQ(session.gamePath(), game);
    EXPECT_EQ(cycle.entries(), kSampleCycleLines);
    EXPECT_EQ(maps.entries(), kSampleMapNames);
    // The directory still standing shows that the chosen folder was not written over the
    // unreadable settings path.
    EXPECT_TRUE(stdfs::is_directory(settingsPath));

    // The second apply reports plain Done, so the one-run-only notice is given just once.
    EXPECT_EQ(session.applyChosenFolder(game).outcome, CommandOutcome::Done);
    cycle.clear();
    EXPECT_EQ(session.reloadCycle(CycleReload::EmptyListFirst).outcome, CommandOutcome::Done);
    EXPECT_EQ(cycle.entries(), kSampleCycleLines);
    EXPECT_EQ(session.rescanMapsFolder().outcome, CommandOutcome::Done);
    EXPECT_EQ(session.gamePath(), game);
}

// An administrator's default that can't be read leaves the user's own file free to take the
// choice: it is remembered as usual.
TEST_F(SessionStartupTest, AnUnreadableSharedDefaultLetsTheUsersOwnFileRemember) {
    const std::string shared = dir.file("shared.ini");
    stdfs::create_directory(shared);
    // Here the session has two settings files: the user's own file first, then a shared default
    // that is a directory and so can't be read.
    Session withDefault{SettingsFiles(settingsPath, shared)};
    EXPECT_FALSE(thrownMessage([&] { withDefault.start(); }).empty());
    EXPECT_EQ(withDefault.unreadableSettings(), shared);
    EXPECT_EQ(withDefault.applyChosenFolder(game).outcome, CommandOutcome::Done);
    EXPECT_EQ(readRememberedFolder(settingsPath), game);
    // Once the choice is written to the user's file, the session no longer reports an unreadable
    // file.
    EXPECT_EQ(withDefault.unreadableSettings(), "");
}

TEST_F(SessionStartupTest, AnEmptySettingsPathNeedsAFolder) {
    Session unnamed{SettingsFiles("")};
    EXPECT_EQ(unnamed.start(), StartupOutcome::FolderNeeded);
    EXPECT_EQ(unnamed.gamePath(), "");
}

TEST_F(SessionStartupTest, NoPathInTheSettingsFileNeedsAFolder) {
    // The four texts are a section with no key, a key with an empty value, the key in another
    // section, and an empty file; none of them names a folder.
    for (const char* text : {"[SETTINGS]\n", "[SETTINGS]\npath=\n", "[OTHER]\npath=x\n", ""}) {
        // Setting a path first shows that start clears it when the file names none.
        session.setGamePath("before");
        writeBytes(settingsPath, text);
        EXPECT_EQ(session.start(), StartupOutcome::FolderNeeded) << text;
        EXPECT_EQ(session.gamePath(), "") << text;
        expectListsEmpty();
    }
}

TEST_F(SessionStartupTest, AFolderThatFailsTheCheckNeedsAFolderAndIsKept) {
    // In a folder of its own: on Windows "CSTRIKE" and "cstrike" are one name.
    const std::string upper = dir.file("upper/CSTRIKE");
    stdfs::create_directory(dir.file("upper"));
    stdfs::copy(game, upper, stdfs::copy_options::recursive);
    // Four addresses that fail: the game folder with a trailing slash, the upper-case copy, a
    // relative name, and a path that does not exist.
    const std::string failing[] = {game + "/", upper, "cs", dir.file("no/cstrike")};
    for (const std::string& folder : failing) {
        remember(folder);
        EXPECT_EQ(session.start(), StartupOutcome::FolderNeeded) << folder;
        // A folder that fails the check is still kept as the game path, so the user can see and
        // correct it.
        EXPECT_EQ(session.gamePath(), folder);
        expectListsEmpty();
    }
    stdfs::remove(game + "/mapcycle.txt");
    // A directory named mapcycle.txt fails the check too, even though the folder is otherwise
    // whole.
    stdfs::create_directory(game + "/mapcycle.txt");
    remember(game);
    EXPECT_EQ(session.start(), StartupOutcome::FolderNeeded);
    EXPECT_EQ(session.gamePath(), game);
}

TEST_F(SessionStartupTest, AnEmptyCycleFileStillScansTheMaps) {
    writeBytes(game + "/mapcycle.txt", "");
    remember(game);
    EXPECT_EQ(session.start(), StartupOutcome::ListsFilled);
    // An empty cycle has no current entry, yet the maps are scanned as usual.
    EXPECT_EQ(cycle.count(), 0);
    EXPECT_EQ(cycle.currentIndex(), -1);
    EXPECT_EQ(maps.entries(), kSampleMapNames);
}

TEST_F(SessionStartupTest, AMapsFolderWithoutMapsLeavesTheMapsEmpty) {
    stdfs::remove_all(game + "/maps");
    stdfs::create_directory(game + "/maps");
    writeBytes(game + "/maps/readme.txt", "");
    remember(game);
    EXPECT_EQ(session.start(), StartupOutcome::ListsFilled);
    EXPECT_EQ(cycle.entries(), kSampleCycleLines);
    EXPECT_EQ(maps.count(), 0);
    EXPECT_EQ(maps.currentIndex(), -1);
}

TEST_F(SessionStartupTest, AFailedLoadReachesTheCallerWithTheFolderKept) {
    remember(game);
    // Holding the cycle file open for writing makes the load fail with the system's sharing error.
    FileHeldOpen other(cycleFilePath(game), HeldFor::Writing);
    EXPECT_EQ(thrownMessage([&] { session.start(); }),
              "Cannot open file \"" + cycleFilePath(game) + "\". " +
                  fs::systemErrorText(testing::kHeldByAnother));
    EXPECT_EQ(session.gamePath(), game);
    expectListsEmpty(); // the scan after the load did not run
}

TEST_F(SessionStartupTest, AFailedScanReachesTheCallerWithTheCycleLoaded) {
    remember(game);
    // A capacity of four makes the fifth insert throw, so the scan fails after the cycle has
    // loaded.
    maps.setCapacity(4);
    EXPECT_EQ(thrownMessage([&] { session.start(); }), kUnableToInsertLine);
    EXPECT_EQ(session.gamePath(), game);
    EXPECT_EQ(cycle.entries(), kSampleCycleLines);
    EXPECT_EQ(maps.count(), 4);
    // The four maps stay in the list, but no map is made current after the failed scan.
    EXPECT_EQ(maps.currentIndex(), -1);
}

TEST_F(SessionStartupTest, TheSettingsFileTheToolWroteStartsTheNextRun) {
    writeRememberedFolder(settingsPath, game);
    EXPECT_EQ(session.start(), StartupOutcome::ListsFilled);
    EXPECT_EQ(session.gamePath(), game);
}

// A save in place that was killed left the file part new, part old, with its old content kept
// aside: the start-up asks whether to put it back, and loads what the answer leaves.
TEST_F(SessionStartupTest, AnInterruptedSaveIsPutBackOnlyWhenTheUserSaysSo) {
    const std::string cyclePath = cycleFilePath(game);
    const std::string oldText = "de_dust2\r\ncs_office\r\nde_nuke\r\n";
    const std::string newText = "cs_office\r\n";
    // The old text is 30 bytes and the new text is 11. The mixed text keeps the old length, but
    // its first 11 bytes are the new text and the last 19 bytes are the old tail.
    const std::string mixed = newText + oldText.substr(newText.size());
    remember(game);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        writeBytes(cyclePath, oldText);
        // The old content is kept aside first, and then the file is overwritten with the
        // half-written mix, as if a save had been killed.
        ASSERT_TRUE(fs::keepInterruptedSave(cyclePath, oldText, newText));
        writeBytes(cyclePath, mixed);
        std::vector<std::string> asked;
        session.setInterruptedSaveQuestion([&](const std::string& file) {
            asked.push_back(file);
            return yes;
        });

        EXPECT_EQ(session.start(), StartupOutcome::ListsFilled);
        // The question is asked exactly once and names the cycle file.
        EXPECT_EQ(asked, std::vector<std::string>{cyclePath});
        EXPECT_EQ(testing::readBytes(cyclePath), yes ? oldText : mixed);
        EXPECT_EQ(cycle.entries(), splitCycleText(yes ? oldText : mixed));
        // Any copy still kept aside is removed, so the next round starts from a single fresh copy.
        if (const auto left = fs::findInterruptedSave(cyclePath))
            fs::discardInterruptedSave(*left);
    }
}

} // namespace
} // namespace rotaplan
