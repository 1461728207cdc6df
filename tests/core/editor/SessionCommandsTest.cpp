/*
 * Tests the Session commands applyChosenFolder, reloadCycle, rescanMapsFolder and save against a
 * copy of the sample game folder and a settings file in a temporary folder. Each command returns a
 * CommandResult with an outcome and a file. Refusals must leave a Snapshot of everything a command
 * may touch unchanged, while platform errors come out as exceptions whose message is compared. The
 * fixture starts with old cycle and map entries, so any change shows. save refuses with
 * ChangedSinceLoad when mapcycle.txt was altered, made or deleted after the session loaded or
 * saved it, until it is told to overwrite or the cycle is reloaded.
 */
#include "core/editor/Session.h"
#include "core/folders/LocalGameFolder.h"
#include "core/rotation/CycleFile.h"
#include "core/settings/Settings.h"
#include "fs/FileSystem.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/support/SampleGameFolder.h"
#include "tests/support/SystemErrors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace rotaplan {
namespace {

using testing::FileHeldOpen;
using testing::HeldFor;
using testing::kHeldByAnother;
using testing::kSampleCycleLines;
using testing::kSampleMapNames;
using testing::Lines;
using testing::readBytes;
using testing::TempDir;
using testing::thrownMessage;
using testing::writeBytes;
using Outcome = CommandOutcome;
// Put into the session's lists by the fixture constructor, with row 1 current.
const Lines kOldCycle = {"old_a", "old_b", "old_c"};
const Lines kOldMaps = {"old_map"};

// Everything a command may change, to compare before and after.
struct Snapshot {
    std::string settings;
    std::string gamePath;
    Lines cycle;
    int cycleCurrent;
    Lines maps;
    std::string cycleFile;

    // The defaulted comparison checks every field, so one assertion covers all state.
    bool operator==(const Snapshot&) const = default;
};

class SessionCommandsTest : public ::testing::Test {
protected:
    SessionCommandsTest() {
        cycle.appendBatch(kOldCycle);
        cycle.setCurrent(1);
        maps.appendBatch(kOldMaps);
    }

    std::string fileOrNothing(const std::string& path) const {
        return std::filesystem::is_regular_file(path) ? readBytes(path) : "<none>";
    }

    Snapshot snapshot() const {
        return {
            fileOrNothing(settingsPath), session.gamePath(), cycle.entries(),
            cycle.currentIndex(),        maps.entries(),     fileOrNothing(cycleFilePath(game))};
    }

    // Writes the folder into the settings file as the remembered game path.
    void remember(const std::string& folder) { writeRememberedFolder(settingsPath, folder); }

    TempDir dir;
    // dir is declared first, so the temporary folder exists before the game copy and the session
    // are made. maps and cycle refer into session and follow it.
    const std::string game = dir.copyExampleGameFolder();
    const std::string settingsPath = dir.file("settings.ini");
    Session session{settingsPath};
    EntryList& maps = session.maps();
    EntryList& cycle = session.cycle();
};

void expectOutcome(const CommandResult& result, Outcome outcome) {
    EXPECT_EQ(result.outcome, outcome);
    // These outcomes name no file; only the ChangedSinceLoad refusal below is checked to fill it.
    EXPECT_EQ(result.file, "");
}

void expectPlatformError(const std::function<void()>& command, const std::string& message) {
    EXPECT_EQ(thrownMessage(command), message);
}

std::string openError(const std::string& path, const std::string& reason) {
    return "Cannot open file \"" + path + "\". " + reason;
}

TEST_F(SessionCommandsTest, ApplyChosenFolderFillsEverything) {
    expectOutcome(session.applyChosenFolder(game), Outcome::Done);

    EXPECT_EQ(readRememberedFolder(settingsPath), game);
    EXPECT_EQ(session.gamePath(), game);
    EXPECT_EQ(cycle.entries(), kSampleCycleLines);
    EXPECT_EQ(cycle.currentIndex(), 0);
    EXPECT_EQ(maps.entries(), kSampleMapNames);

    // A save right after it writes into the accepted folder.
    cycle.append("added");
    expectOutcome(session.save(), Outcome::Done);
    // The save writes CRLF after every line, including the last, in list order.
    EXPECT_EQ(readBytes(cycleFilePath(game)),
              "dust_valley\r\nharbor_run\r\nARENA2\r\nlumber_mill\r\nice_works\r\nadded\r\n");
}

TEST_F(SessionCommandsTest, ApplyChosenFolderRefusesWhatFailsTheCheck) {
    std::filesystem::create_directories(dir.file("nomaps/cstrike"));
    writeBytes(dir.file("nomaps/cstrike/mapcycle.txt"), "x\r\n");
    std::filesystem::copy(game, dir.file("other"), std::filesystem::copy_options::recursive);

    // Each folder fails the check, including the game path with a trailing slash, an empty path,
    // and a folder that has mapcycle.txt but no maps folder.
    for (const std::string& folder :
         {game + "/", std::string(), dir.file("nomaps/cstrike"), dir.file("other")}) {
        SCOPED_TRACE(folder);
        Snapshot before = snapshot();
        expectOutcome(session.applyChosenFolder(folder), Outcome::NotValidPath);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(SessionCommandsTest, ApplyChosenFolderFailingToWriteTheSettingsChangesNothing) {
    // A folder at the settings path makes writing the settings fail.
    std::filesystem::create_directory(settingsPath);
    Snapshot before = snapshot();

    expectPlatformError([&] { session.applyChosenFolder(game); },
                        "Unable to write to " + settingsPath);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SessionCommandsTest, ApplyChosenFolderFailingToLoadKeepsTheSettingsAndThePath) {
    // Holding mapcycle.txt open for writing makes the session's open fail with the held-by-another
    // system error.
    FileHeldOpen other(cycleFilePath(game), HeldFor::Writing);

    expectPlatformError([&] { session.applyChosenFolder(game); },
                        openError(cycleFilePath(game), fs::systemErrorText(kHeldByAnother)));
    // The settings and the game path are already taken when the load fails, but both lists keep
    // their old entries.
    EXPECT_EQ(readRememberedFolder(settingsPath), game);
    EXPECT_EQ(session.gamePath(), game);
    EXPECT_EQ(cycle.entries(), kOldCycle);
    EXPECT_EQ(cycle.currentIndex(), 1);
    EXPECT_EQ(maps.entries(), kOldMaps);
}

// Opens local folders in which the user cancels the read or the listing, as a remote one allows.
class CancellingOpener : public GameFolderOpener {
public:
    enum class At { Read, Listing };
    explicit CancellingOpener(At at) : at_(at) {}

    std::unique_ptr<GameFolder> open(const std::string& address) const override {
        class Folder : public LocalGameFolder {
        public:
            Folder(const std::string& path, At at) : LocalGameFolder(path), at_(at) {}
            LoadedCycleFile readCycleFile() override {
                if (at_ == At::Read)
                    throw OperationCancelled();
                return LocalGameFolder::readCycleFile();
            }
            std::unique_ptr<MapsListing> listMaps(const std::string& mask) override {
                if (at_ == At::Listing)
                    throw OperationCancelled();
                return LocalGameFolder::listMaps(mask);
            }

        private:
            At at_;
        };
        return std::make_unique<Folder>(address, at_);
    }

private:
    At at_;
};

TEST_F(SessionCommandsTest, ApplyChosenFolderCancelledWhileReadingChangesNothing) {
    remember("elsewhere");
    for (const auto at : {CancellingOpener::At::Read, CancellingOpener::At::Listing}) {
        SCOPED_TRACE(static_cast<int>(at));
        const CancellingOpener opener(at);
        Session cancelled(settingsPath, {}, opener);
        cancelled.setGamePath("elsewhere");
        cancelled.cycle().appendBatch(kOldCycle);
        cancelled.maps().appendBatch(kOldMaps);

        // Unlike the held-file error, a cancellation at either step leaves the remembered folder
        // unchanged too.
        EXPECT_THROW(cancelled.applyChosenFolder(game), OperationCancelled);
        EXPECT_EQ(readRememberedFolder(settingsPath), "elsewhere");
        EXPECT_EQ(cancelled.gamePath(), "elsewhere");
        EXPECT_EQ(cancelled.cycle().entries(), kOldCycle);
        EXPECT_EQ(cancelled.maps().entries(), kOldMaps);
    }
}

TEST_F(SessionCommandsTest, ApplyChosenFolderFailingToScanKeepsTheLoadedCycle) {
    // A capacity below the sample's map count makes the scan fail only after the cycle is loaded.
    maps.setCapacity(3);

    expectPlatformError([&] { session.applyChosenFolder(game); }, kUnableToInsertLine);
    EXPECT_EQ(session.gamePath(), game);
    EXPECT_EQ(cycle.entries(), kSampleCycleLines);
    EXPECT_EQ(maps.count(), 3);
}

TEST_F(SessionCommandsTest, BothReloadsLoadTheRememberedCycle) {
    // The folder is renamed and its maps folder removed, so it would fail applyChosenFolder's
    // check. Both reloads still take the remembered path and leave the maps list alone.
    std::filesystem::rename(game, dir.file("not-a-game-folder"));
    std::filesystem::remove_all(dir.file("not-a-game-folder/maps"));
    remember(dir.file("not-a-game-folder"));

    for (CycleReload reload : {CycleReload::KeepListUntilRead, CycleReload::EmptyListFirst}) {
        cycle.clear();
        cycle.append("stale");
        session.setGamePath("stale");

        expectOutcome(session.reloadCycle(reload), Outcome::Done);

        EXPECT_EQ(session.gamePath(), dir.file("not-a-game-folder"));
        EXPECT_EQ(cycle.entries(), kSampleCycleLines);
        EXPECT_EQ(cycle.currentIndex(), 0);
        EXPECT_EQ(maps.entries(), kOldMaps);
    }
}

TEST_F(SessionCommandsTest, ReloadWithoutACycleFileSaysSo) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string gamePathAfter;
    };
    const std::string noCycle = dir.file("nocycle/cstrike");
    std::filesystem::create_directories(noCycle + "/maps");
    // gamePathAfter is the remembered path the session takes even without a cycle file; when the
    // settings are deleted or hold "", it becomes "".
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
        for (CycleReload reload : {CycleReload::KeepListUntilRead, CycleReload::EmptyListFirst}) {
            SCOPED_TRACE(c.name);
            // The settings are restored before each arrange, because earlier cases delete or
            // change them.
            remember(game);
            c.arrange();
            session.setGamePath(game);
            Snapshot before = snapshot();

            expectOutcome(session.reloadCycle(reload), Outcome::CycleFileNotFound);

            Snapshot expected = before;
            expected.gamePath = c.gamePathAfter;
            EXPECT_EQ(snapshot(), expected);
        }
    }
}

TEST_F(SessionCommandsTest, ReloadsDifferInTheListTheyLeaveWhenTheFileCannotBeOpened) {
    remember(game);
    FileHeldOpen other(cycleFilePath(game), HeldFor::Writing);
    const std::string error = openError(cycleFilePath(game), fs::systemErrorText(kHeldByAnother));

    // KeepListUntilRead leaves the old list and current row when the open fails.
    expectPlatformError([&] { session.reloadCycle(CycleReload::KeepListUntilRead); }, error);
    EXPECT_EQ(session.gamePath(), game);
    EXPECT_EQ(cycle.entries(), kOldCycle);
    EXPECT_EQ(cycle.currentIndex(), 1);

    // Clearing the path shows that the reload sets it again from the settings before failing.
    session.setGamePath("");
    expectPlatformError([&] { session.reloadCycle(CycleReload::EmptyListFirst); }, error);
    EXPECT_EQ(session.gamePath(), game);
    // EmptyListFirst has already cleared the list when the open fails.
    EXPECT_EQ(cycle.count(), 0);
    EXPECT_EQ(cycle.currentIndex(), -1);
    EXPECT_EQ(maps.entries(), kOldMaps);
}

TEST_F(SessionCommandsTest, RescanFillsTheMapsFromTheRememberedFolder) {
    std::filesystem::rename(game, dir.file("elsewhere"));
    // mapcycle.txt is removed to show that the rescan needs only the maps folder.
    std::filesystem::remove(dir.file("elsewhere/mapcycle.txt"));
    remember(dir.file("elsewhere"));

    expectOutcome(session.rescanMapsFolder(), Outcome::Done);

    EXPECT_EQ(session.gamePath(), dir.file("elsewhere"));
    EXPECT_EQ(maps.entries(), kSampleMapNames);
    EXPECT_EQ(maps.currentIndex(), 0);
    EXPECT_EQ(cycle.entries(), kOldCycle);

    std::filesystem::remove_all(dir.file("elsewhere/maps"));
    std::filesystem::create_directory(dir.file("elsewhere/maps"));
    // An empty maps folder is still Done and leaves an empty list.
    expectOutcome(session.rescanMapsFolder(), Outcome::Done);
    EXPECT_EQ(maps.count(), 0);
}

TEST_F(SessionCommandsTest, RescanWithoutAMapsFolderSaysSo) {
    const std::string mapsIsAFile = dir.file("flat/cstrike");
    std::filesystem::create_directories(mapsIsAFile);
    writeBytes(mapsFolderPath(mapsIsAFile), "");
    // An empty remembered path and a maps path that is a file both give MapsFolderNotFound, and
    // the game path becomes the remembered value.
    for (const std::string& remembered : {std::string(), mapsIsAFile}) {
        SCOPED_TRACE(remembered);
        remember(remembered);
        session.setGamePath(game);
        Snapshot before = snapshot();

        expectOutcome(session.rescanMapsFolder(), Outcome::MapsFolderNotFound);

        Snapshot expected = before;
        expected.gamePath = remembered;
        EXPECT_EQ(snapshot(), expected);
    }
}

TEST_F(SessionCommandsTest, SaveWritesToTheCurrentGamePathNotToTheSettings) {
    // The settings point elsewhere, so writing to the game path shows which one save uses.
    remember(dir.file("somewhere/else/cstrike"));
    session.setGamePath(game);
    writeBytes(cycleFilePath(game), "previous\r\n");
    Snapshot before = snapshot();

    expectOutcome(session.save(), Outcome::Done);

    EXPECT_EQ(readBytes(cycleFilePath(game)), "old_a\r\nold_b\r\nold_c\r\n");
    Snapshot expected = before;
    expected.cycleFile = readBytes(cycleFilePath(game));
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(SessionCommandsTest, SaveRefusalsWriteNothingEvenWhenToldToOverwrite) {
    struct Case {
        const char* name;
        Lines entries;
        std::string gamePath;
        Outcome outcome;
    };
    // "empty list, no path" gives EmptyListToSave, so the empty-list check comes before the path
    // check.
    const Case cases[] = {
        {"empty list", {}, game, Outcome::EmptyListToSave},
        {"empty list, no path", {}, "", Outcome::EmptyListToSave},
        {"no path", {"a"}, "", Outcome::PathNotSet},
    };
    for (const Case& c : cases) {
        for (Overwrite overwrite : {Overwrite::UnlessChanged, Overwrite::Yes}) {
            SCOPED_TRACE(c.name);
            cycle.clear();
            cycle.appendBatch(c.entries);
            session.setGamePath(c.gamePath);
            Snapshot before = snapshot();

            expectOutcome(session.save(overwrite), c.outcome);
            EXPECT_EQ(snapshot(), before);
        }
    }
}

TEST_F(SessionCommandsTest, SaveThatCannotCreateTheFileChangesNothing) {
    session.setGamePath(game);
    std::filesystem::remove(cycleFilePath(game));
    // A folder in place of mapcycle.txt makes file creation fail with the is-a-folder error, in
    // both overwrite modes.
    std::filesystem::create_directory(cycleFilePath(game));
    Snapshot before = snapshot();

    for (Overwrite overwrite : {Overwrite::UnlessChanged, Overwrite::Yes}) {
        expectPlatformError([&] { session.save(overwrite); },
                            "Cannot create file \"" + cycleFilePath(game) + "\". " +
                                fs::systemErrorText(testing::kIsAFolder));
        EXPECT_EQ(snapshot(), before);
    }
}

// Another program (a terminal, a colleague, the server's panel) writes mapcycle.txt after the
// window loaded it: a save refuses to overwrite that, naming the file, until told to.
TEST_F(SessionCommandsTest, SaveOverwritesAnotherProgramsChangesOnlyWhenToldTo) {
    expectOutcome(session.applyChosenFolder(game), Outcome::Done);
    writeBytes(cycleFilePath(game), "theirs\r\n");
    cycle.append("mine");

    // A refused save does not make the other program's file the window's own, so the second
    // attempt is refused too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CommandResult refused = session.save();
        EXPECT_EQ(refused.outcome, Outcome::ChangedSinceLoad);
        EXPECT_EQ(refused.file, cycleFilePath(game));
        EXPECT_EQ(readBytes(cycleFilePath(game)), "theirs\r\n");
    }

    expectOutcome(session.save(Overwrite::Yes), Outcome::Done);
    EXPECT_EQ(readBytes(cycleFilePath(game)), joinCycleText(cycle.entries()));

    // The file is now the window's own again: the next save is not refused.
    cycle.append("more");
    expectOutcome(session.save(), Outcome::Done);
    EXPECT_EQ(readBytes(cycleFilePath(game)), joinCycleText(cycle.entries()));
}

TEST_F(SessionCommandsTest, AReloadTakesTheOtherProgramsVersionAndSavesWithoutAsking) {
    remember(game);
    // Starting from the remembered folder loads the cycle, so the session knows the file as it was
    // at the start.
    ASSERT_EQ(session.start(), StartupOutcome::ListsFilled);
    writeBytes(cycleFilePath(game), "theirs\r\n");
    ASSERT_EQ(session.save().outcome, Outcome::ChangedSinceLoad);

    for (CycleReload reload : {CycleReload::KeepListUntilRead, CycleReload::EmptyListFirst}) {
        expectOutcome(session.reloadCycle(reload), Outcome::Done);
        EXPECT_EQ(cycle.entries(), Lines{"theirs"});
        cycle.append("mine");
        expectOutcome(session.save(), Outcome::Done);
        EXPECT_EQ(readBytes(cycleFilePath(game)), "theirs\r\nmine\r\n");
        // Writing the other program's text again makes the file changed for the next pass, which
        // must reload it.
        writeBytes(cycleFilePath(game), "theirs\r\n");
    }
}

TEST_F(SessionCommandsTest, AFileDeletedOrMadeSinceTheLoadCountsAsChanged) {
    expectOutcome(session.applyChosenFolder(game), Outcome::Done);
    std::filesystem::remove(cycleFilePath(game));
    // The deleted file counts as changed: the save refuses and does not recreate it.
    EXPECT_EQ(session.save().outcome, Outcome::ChangedSinceLoad);
    EXPECT_FALSE(std::filesystem::exists(cycleFilePath(game)));
}

} // namespace
} // namespace rotaplan
