/*
 * Tests checkFolder end to end on real files under POSIX. Each test builds a game folder with
 * SmallGameFolders and runs the check through a LocalGameFolder, or through a subclass that
 * overrides one step. It then compares the findings as findingLines text, the fix outcome and the
 * bytes on disk. The cases cover findings without a fix, an interrupted save recorded by
 * fs::keepInterruptedSave, folders that fail the game-folder check, a locked file, the sample
 * folder, and the allMaps, unused and linesOnly flags. The fix path is covered with its failures,
 * including another program's save or a lost connection between the read and the write.
 */
#include "core/check/FolderCheck.h"

#include "core/folders/LocalGameFolder.h"
#include "fs/FileSystem.h"
#include "fs/InterruptedSave.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/support/FindingLines.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/SmallGameFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::FileHeldOpen;
using testing::findingLines;
using testing::folderNames;
using testing::HeldFor;
using testing::kHeldByAnother;
using testing::readBytes;
using testing::writeBytes;
using Lines = std::vector<std::string>;

class FolderCheckTest : public testing::SmallGameFolders {
protected:
    // Static so the table loops can call it with any folder path; the default names the folder
    // makeGameFolder writes when given none.
    static CheckReport check(const CheckRequest& request, const std::string& folder = "cstrike") {
        LocalGameFolder game(folder);
        return checkFolder(request, game);
    }
};

// One rotation text, the map files to create, the request, and every expected finding as
// findingLines text.
struct FolderCase {
    const char* name;
    std::string cycle;
    Lines mapFiles;
    CheckRequest request;
    std::string findings;
};

// De_Dust3.bsp and ARENA2.BSP differ from lower-case names in letter case, so the letter-case
// checks have something to find.
const Lines kMaps = {"de_dust2.bsp", "De_Dust3.bsp", "cs_office.bsp", "ARENA2.BSP"};

// What every check of a folder without a plugin that reads the rotation ends its own part with.
const std::string kReadOnce =
    "cstrike/mapcycle.txt: note: no plugin here reads the rotation again: the server reads it "
    "once, at its first map change, so it plays an edited rotation only after a restart or a "
    "change of mapcyclefile\n";

const FolderCase kFolderCases[] = {
    {"clean", "de_dust2\r\ncs_office\r\n", kMaps, {}, kReadOnce},
    {"comments, empty lines, a byte-order mark, blanks and rule text are clean",
     "\xEF\xBB\xBF// rotation for the evening\r\n"
     "\r\n"
     " de_dust2\t\r\n"
     "cs_office \"\\minplayers\\4\\maxplayers\\16\\\"\r\n"
     "De_Dust3 // small map\r\n",
     kMaps,
     {},
     kReadOnce},
    {"a note alone",
     "de_dust2\r\nde_dust2\r\n",
     kMaps,
     {},
     "cstrike/mapcycle.txt:2: note: 'de_dust2' again, right after line 1: the map plays twice "
     "in a row\n" +
         kReadOnce},
    {"unused maps are notes",
     "de_dust2\r\n",
     kMaps,
     {.unused = true},
     kReadOnce + "cstrike/mapcycle.txt: note: map 'ARENA2' is not in the rotation\n"
                 "cstrike/mapcycle.txt: note: map 'De_Dust3' is not in the rotation\n"
                 "cstrike/mapcycle.txt: note: map 'cs_office' is not in the rotation\n"},
    {"letter case",
     "de_dust3\r\n",
     kMaps,
     {},
     "cstrike/mapcycle.txt:1: warning: 'de_dust3' names maps/De_Dust3.bsp in other letter case: "
     "the server finds it, but players can't download it from a web mirror, where letter case "
     "counts; did you mean 'De_Dust3'?\n" +
         kReadOnce},
    {"an extension in other letter case",
     "ARENA2\r\n",
     kMaps,
     {},
     "cstrike/mapcycle.txt:1: warning: 'ARENA2' names maps/ARENA2.BSP, whose extension is in "
     "other letter case: the server finds it, but players can't download it from a web mirror, "
     "where letter case counts\n" +
         kReadOnce},
    {"a warning alone",
     "de_dust2\r\n\r\ncs_office \\minplayers\\four\r\n",
     kMaps,
     {},
     "cstrike/mapcycle.txt:3: warning: minplayers 'four' in the rule text of 'cs_office' is not "
     "a number: the server takes it for 0, no bound\n" +
         kReadOnce},
    {"an empty rotation is clean", "", kMaps, {}, kReadOnce},
    {"an empty maps folder",
     "de_dust2\r\n",
     {},
     {},
     "cstrike/mapcycle.txt:1: error: 'de_dust2' names no map: there is no maps/de_dust2.bsp\n" +
         kReadOnce},
    {"a map the comment after another swallows, and two maps on a line",
     "de_dust2 // the classic\r\ncs_office\r\nde_dust2 De_Dust3\r\n",
     kMaps,
     {},
     "cstrike/mapcycle.txt:1: error: 'de_dust2' swallows line 2: with a comment after it on its "
     "line, the server reads 'cs_office' as the rule text of 'de_dust2', not as a map; the "
     "comment belongs on a line of its own\n"
     "cstrike/mapcycle.txt:3: error: 'De_Dust3' follows 'de_dust2' on its line: the server reads "
     "'De_Dust3' as the rule text of 'de_dust2', not as a map; each map needs a line of its "
     "own\n"
     "cstrike/mapcycle.txt:3: note: 'de_dust2' again, right after line 1: the map plays twice in "
     "a row\n" +
         kReadOnce},
};

TEST_F(FolderCheckTest, ReportsTheFindingsOfEachFolder) {
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        // Clears cstrike before each case, so maps from the last case don't linger (the empty maps
        // case writes none).
        stdfs::remove_all(dir.path() / "cstrike");
        makeGameFolder(c.cycle, c.mapFiles);
        const CheckReport report = check(c.request);
        EXPECT_EQ(report.folderProblem, FolderProblem::None);
        EXPECT_EQ(findingLines(report.findings), c.findings);
        EXPECT_EQ(report.fix, FixOutcome::NotMade);
        EXPECT_FALSE(report.failure);
        // Without fix the check writes nothing, so the file must still hold the case's rotation
        // byte for byte.
        EXPECT_EQ(readBytes(cyclePath), c.cycle) << "written without a fix";
    }
}

// A save in place (the file has a second name) that died half-way through its write.
TEST_F(FolderCheckTest, AnInterruptedSaveIsReportedAndPutBackOnlyWithFix) {
    const std::string oldText = "de_dust2\r\ncs_office\r\nde_dust2\r\n";
    makeGameFolder(oldText, kMaps);
    ASSERT_EQ(::link(cyclePath.c_str(), dir.file("second-name.txt").c_str()), 0);
    const std::string newText = "cs_office\r\n";
    const std::string mixed = newText + oldText.substr(newText.size());
    // Records the save as started, with its old and new texts, before the half-written bytes reach
    // the file.
    ASSERT_TRUE(fs::keepInterruptedSave(cyclePath, oldText, newText));
    writeBytes(cyclePath, mixed);

    // Without fix the check only reports the save as part written and reads the mixed bytes as
    // they are.
    CheckReport report = check({});
    EXPECT_EQ(report.interruptedSave.state, InterruptedSave::State::PartWritten);
    EXPECT_EQ(findingLines(report.findings),
              "cstrike/mapcycle.txt:2: error: 's_office' names no map: there is no "
              "maps/s_office.bsp\n" +
                  kReadOnce);
    EXPECT_EQ(readBytes(cyclePath), mixed);

    // The content put back is what the check reads.
    report = check({.fix = true});
    EXPECT_EQ(report.interruptedSave.state, InterruptedSave::State::Restored);
    EXPECT_EQ(findingLines(report.findings), kReadOnce);
    EXPECT_EQ(report.fix, FixOutcome::NotMade);
    EXPECT_EQ(readBytes(cyclePath), oldText);
    EXPECT_FALSE(fs::findInterruptedSave(cyclePath));

    // Changed since: nothing is put back, and the copy is named.
    const auto copy = fs::keepInterruptedSave(cyclePath, oldText, newText);
    ASSERT_TRUE(copy);
    writeBytes(cyclePath, "de_dust2\r\n");
    report = check({.fix = true});
    EXPECT_EQ(report.interruptedSave.state, InterruptedSave::State::ChangedSince);
    EXPECT_EQ(report.interruptedSave.copy, copy->copyPath);
    EXPECT_EQ(readBytes(cyclePath), "de_dust2\r\n");
    // The check leaves the copy in place on ChangedSince, so the test removes it itself.
    fs::discardInterruptedSave(*copy);
}

TEST_F(FolderCheckTest, AFolderThatFailsTheGameFolderCheckIsNamedForWhatItLacksFirst) {
    makeGameFolder("de_dust2\r\n", kMaps);
    // nomaps/cstrike has the right name and a rotation but, after the next line, no maps folder.
    makeGameFolder("de_dust2\r\n", kMaps, "nomaps/cstrike");
    stdfs::remove_all(dir.path() / "nomaps/cstrike/maps");
    makeGameFolder("de_dust2\r\n", kMaps, "valve");
    makeGameFolder("de_dust2\r\n", kMaps, "valve-nomaps");
    stdfs::remove_all(dir.path() / "valve-nomaps/maps");
    struct Row {
        const char* folder;
        FolderProblem problem;
    };
    // A missing rotation file or maps folder is named before a wrong folder name, and 'cstrike/'
    // with a trailing slash counts as a wrong name.
    const Row rows[] = {
        {"missing/cstrike", FolderProblem::NoCycleFile},
        {"nomaps/cstrike", FolderProblem::NoMapsFolder},
        {"valve", FolderProblem::NotGameFolderName},
        {"cstrike/", FolderProblem::NotGameFolderName},
        // Another name, and a file or folder missing: the missing one is named.
        {"missing", FolderProblem::NoCycleFile},
        {"valve-nomaps", FolderProblem::NoMapsFolder},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        // fix is set to show that a folder failing the check is neither fixed nor reported as a
        // failure.
        const CheckReport report = check({.fix = true}, row.folder);
        EXPECT_EQ(report.folderProblem, row.problem);
        EXPECT_EQ(report.findings, std::vector<Finding>{});
        EXPECT_FALSE(report.failure);
    }
}

TEST_F(FolderCheckTest, AFileThatCannotBeReadEndsTheCheckWithItsMessage) {
    makeGameFolder("de_dust2\r\n", kMaps);
    // Another Rotaplan saving it holds the file locked against reading.
    FileHeldOpen saving(cyclePath, HeldFor::Writing);
    // Even with fix the check stops at the read, with no findings and no fix.
    const CheckReport report = check({.fix = true});
    EXPECT_EQ(report.failure,
              "Cannot open file \"" + cyclePath + "\". " + fs::systemErrorText(kHeldByAnother));
    EXPECT_EQ(report.findings, std::vector<Finding>{});
    EXPECT_EQ(report.fix, FixOutcome::NotMade);
}

TEST_F(FolderCheckTest, TheSampleFolderShowsItsFaultsOnPurpose) {
    dir.copyExampleGameFolder();
    // Each ice_works finding is followed by the note that points at its rotation line, and both
    // come after kReadOnce.
    const std::string faults =
        "cstrike/mapcycle.txt:3: warning: 'ARENA2' names maps/ARENA2.BSP, whose extension is in "
        "other letter case: the server finds it, but players can't download it from a web mirror, "
        "where letter case counts\n" +
        kReadOnce +
        "cstrike/maps/ice_works.bsp: error: WAD 'ice_works.wad' (worldspawn's wad, for the "
        "textures it holds) is in none of the folders the server searches: the server stops "
        "(\"couldn't open ice_works.wad\")\n"
        "cstrike/mapcycle.txt:5: note: 'ice_works' is in the rotation here\n";
    EXPECT_EQ(findingLines(check({}).findings), faults);
    // Every other map is sound; a folder named like a map can't be.
    EXPECT_EQ(findingLines(check({.allMaps = true}).findings),
              faults + "cstrike/maps/workshop.bsp: error: the server can't read it: " +
                  "Cannot open file \"" + dir.file("cstrike/maps/workshop.bsp") +
                  "\". Is a directory\n");
}

TEST_F(FolderCheckTest, AllMapsReadsTheMapsNoLineNamesAndLinesOnlyReadsNone) {
    makeGameFolder("de_dust2\r\n", kMaps);
    // cs_office.bsp holds HTML but the rotation names only de_dust2, so the request decides
    // whether the office finding appears.
    writeBytes(dir.file("cstrike/maps/cs_office.bsp"), "<html>");
    const std::string office = "cstrike/maps/cs_office.bsp: error: not a GoldSrc map: an HTML "
                               "page (it starts '<htm'): the server stops (\"has wrong version "
                               "number (1836345404 should be 30)\")\n";
    struct Row {
        const char* name;
        CheckRequest request;
        std::string findings;
    };
    // In the last row the unused notes come between kReadOnce and the map finding.
    const Row rows[] = {
        {"the maps the rotation names", {}, kReadOnce},
        {"all maps", {.allMaps = true}, kReadOnce + office},
        {"all maps and unused",
         {.unused = true, .allMaps = true},
         kReadOnce +
             "cstrike/mapcycle.txt: note: map 'ARENA2' is not in the rotation\n"
             "cstrike/mapcycle.txt: note: map 'De_Dust3' is not in the rotation\n"
             "cstrike/mapcycle.txt: note: map 'cs_office' is not in the rotation\n" +
             office},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(findingLines(check(row.request).findings), row.findings);
    }

    writeBytes(cyclePath, "cs_office\r\n");
    EXPECT_EQ(findingLines(check({}).findings),
              kReadOnce + office +
                  "cstrike/mapcycle.txt:1: note: 'cs_office' is in the rotation here\n");
    // linesOnly reads no maps, even with allMaps, which leaves only kReadOnce.
    EXPECT_EQ(findingLines(check({.linesOnly = true}).findings), kReadOnce);
    EXPECT_EQ(findingLines(check({.allMaps = true, .linesOnly = true}).findings), kReadOnce);
}

// Fixable mistakes, ones that are not, and bytes after a NUL that the load ignores.
const std::string kNulTail("cs_office\0tail\r\n", 16);
const std::string kMessyCycle = "\xEF\xBB\xBF"
                                "de_dust2\r\n"
                                "de_dust3\n"
                                "\r\n"
                                " cs_office.bsp\t\r\n"
                                "nowhere // gone\r\n"
                                "de_dust\r\n"
                                "  \r\n" +
                                kNulTail;
// De_Dust.bsp and DE_DUST.bsp both match 'de_dust' but for letter case, so that line has two
// answers and is left as it is.
const Lines kMessyMaps = {"de_dust2.bsp", "De_Dust3.bsp", "cs_office.bsp", "De_Dust.bsp",
                          "DE_DUST.bsp"};
const std::string kLeftAfterFix =
    "cstrike/mapcycle.txt:6: error: 'nowhere' names no map: there is no maps/nowhere.bsp\n"
    "cstrike/mapcycle.txt:7: warning: 'de_dust' names 2 maps in other letter case: 'DE_DUST', "
    "'De_Dust': the server finds one of them, but players can't download it from a web mirror, "
    "where letter case counts\n"
    "cstrike/mapcycle.txt:9: warning: a NUL byte ends the rotation here: the 6 bytes after it "
    "are ignored\n" +
    kReadOnce;

TEST_F(FolderCheckTest, FixMakesTheFixesWithOneAnswerAndLeavesTheRest) {
    makeGameFolder(kMessyCycle, kMessyMaps);
    const std::string before = findingLines(check({}).findings);
    // findings belong to the file as read, while findingsAfterFix comes from checking the saved
    // text again.
    const CheckReport fixed = check({.fix = true});
    EXPECT_EQ(fixed.fix, FixOutcome::Saved);
    EXPECT_EQ(findingLines(fixed.findings), before);
    // Each LineFix holds the line, the old text and the new. The comment moves above the map so it
    // swallows nothing, and each line keeps its own ending.
    EXPECT_EQ(fixed.fixes, (std::vector<LineFix>{{2, "de_dust3", "De_Dust3"},
                                                 {4, " cs_office.bsp\t", " cs_office\t"},
                                                 {5, "nowhere // gone", "// gone\r\nnowhere"}}));
    EXPECT_EQ(findingLines(fixed.findingsAfterFix), kLeftAfterFix);
    EXPECT_FALSE(fixed.failure);
    EXPECT_EQ(readBytes(cyclePath), "\xEF\xBB\xBF"
                                    "de_dust2\r\nDe_Dust3\n\r\n cs_office\t\r\n// gone\r\n"
                                    "nowhere\r\nde_dust\r\n  \r\n" +
                                        kNulTail);
    // Only the two names that were there remain, so the save leaves no other file beside the
    // rotation.
    EXPECT_EQ(folderNames(dir.file("cstrike")), (Lines{"mapcycle.txt", "maps"}));

    // What is left is reported as it was, and a second fix writes nothing.
    const std::string after = readBytes(cyclePath);
    // A second fix finds nothing with one answer, so it reports NotMade and leaves the bytes the
    // first fix wrote.
    const CheckReport again = check({.fix = true});
    EXPECT_EQ(again.fix, FixOutcome::NotMade);
    EXPECT_EQ(findingLines(again.findings), kLeftAfterFix);
    EXPECT_EQ(readBytes(cyclePath), after);
}

TEST_F(FolderCheckTest, AFixedFileChecksClean) {
    // Three fixes: the comment moves above its line, DE_DUST2.BSP becomes de_dust2 with no
    // extension, and de_dust3 becomes De_Dust3 with its trailing blank kept.
    makeGameFolder("\xEF\xBB\xBF"
                   "DE_DUST2.BSP // first\r\ncs_office\r\n\r\nde_dust3 \r\n",
                   kMaps);
    const CheckReport fixed = check({.fix = true});
    EXPECT_EQ(fixed.fix, FixOutcome::Saved);
    EXPECT_EQ(findingLines(fixed.findingsAfterFix), kReadOnce);
    EXPECT_EQ(readBytes(cyclePath), "\xEF\xBB\xBF"
                                    "// first\r\nde_dust2\r\ncs_office\r\n\r\nDe_Dust3 \r\n");
    // A check without fix of the saved file agrees with findingsAfterFix.
    EXPECT_EQ(findingLines(check({}).findings), kReadOnce);
}

// Blank lines are no fault; were they one, the fix would not empty the rotation.
TEST_F(FolderCheckTest, FixNeverEmptiesTheRotation) {
    makeGameFolder("\r\n  \r\n", kMaps);
    const CheckReport report = check({.fix = true});
    EXPECT_EQ(report.fix, FixOutcome::NotMade);
    EXPECT_EQ(findingLines(report.findings), kReadOnce);
    EXPECT_EQ(report.fixes, std::vector<LineFix>{});
    EXPECT_EQ(readBytes(cyclePath), "\r\n  \r\n");
}

TEST_F(FolderCheckTest, AFailedFixLosesNothing) {
    makeGameFolder(kMessyCycle, kMessyMaps);
    const std::string before = findingLines(check({}).findings);
    // The expected message's start; the reason the system gives follows it.
    const std::string failure = "Cannot create file \"" + cyclePath + "\". ";
    {
        // Another Rotaplan reading it: the file can be read, not replaced.
        FileHeldOpen reading(cyclePath, HeldFor::Reading);
        // The file can still be read, so the findings are reported in full, while fixes is empty
        // since nothing was saved.
        const CheckReport report = check({.fix = true});
        EXPECT_EQ(report.fix, FixOutcome::SaveFailed);
        EXPECT_EQ(report.saveFailure, failure + fs::systemErrorText(kHeldByAnother));
        EXPECT_EQ(findingLines(report.findings), before);
        EXPECT_EQ(report.fixes, std::vector<LineFix>{});
    }
    // A read-only file in a read-only folder, as a user who is not root (root writes anyway).
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.file("cstrike").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(cyclePath.c_str(), 0444), 0);
    // runUnprivileged hands back the lambda's string, so the outcome and the message travel as one
    // text.
    const std::string result = testing::runUnprivileged([&] {
        const CheckReport report = check({.fix = true});
        return std::to_string(static_cast<int>(report.fix)) + " " + report.saveFailure;
    });
    // cstrike is made writable again before the checks on disk that follow; the rotation keeps
    // 0444.
    ASSERT_EQ(::chmod(dir.file("cstrike").c_str(), 0755), 0);
    EXPECT_EQ(result, std::to_string(static_cast<int>(FixOutcome::SaveFailed)) + " " + failure +
                          "Permission denied");
    // The rotation keeps the messy text byte for byte, and no other file is left beside it.
    EXPECT_EQ(readBytes(cyclePath), kMessyCycle);
    EXPECT_EQ(folderNames(dir.file("cstrike")), (Lines{"mapcycle.txt", "maps"}));
}

// A game folder whose mapcycle.txt another program saves right after the check has read it.
class SavedMeanwhile : public LocalGameFolder {
public:
    SavedMeanwhile(const std::string& path, std::string theirs)
        : LocalGameFolder(path), theirs_(std::move(theirs)) {}
    // Reads first, then writes theirs_ over the file, so the saved file no longer matches what the
    // check read.
    LoadedCycleFile readCycleFile() override {
        LoadedCycleFile read = LocalGameFolder::readCycleFile();
        writeBytes(cycleFileName(), theirs_);
        return read;
    }

private:
    std::string theirs_;
};

TEST_F(FolderCheckTest, FixRefusesToWriteOverASaveMadeSinceItsRead) {
    makeGameFolder(kMessyCycle, kMessyMaps);
    const std::string theirs = "de_dust2\r\n";
    SavedMeanwhile folder("cstrike", theirs);
    // The file no longer matches the check's read, so the fix reports FileChanged and writes
    // nothing. theirs stays on disk and no other file appears.
    const CheckReport report = checkFolder({.fix = true}, folder);
    EXPECT_EQ(report.fix, FixOutcome::FileChanged);
    EXPECT_NE(report.saveFailure.find("was changed by another program"), std::string::npos)
        << report.saveFailure;
    EXPECT_EQ(readBytes(cyclePath), theirs);
    EXPECT_EQ(folderNames(dir.file("cstrike")), (Lines{"mapcycle.txt", "maps"}));
}

// A game folder whose map files can't be read once the fix has saved the rotation.
class LostAfterTheSave : public LocalGameFolder {
public:
    using LocalGameFolder::LocalGameFolder;
    // Notes the save before passing it on, so each findFiles call after it fails.
    FileStamp replaceCycleFile(const ContentPieces& content, const FileStamp* expected) override {
        saved_ = true;
        return LocalGameFolder::replaceCycleFile(content, expected);
    }
    // Once the rotation is saved, the lookup of map files throws, as a lost connection would.
    std::vector<FoundFile> findFiles(const std::vector<std::string>& paths) override {
        if (saved_)
            throw AccessError("Connection lost");
        return LocalGameFolder::findFiles(paths);
    }

private:
    bool saved_ = false;
};

TEST_F(FolderCheckTest, AFailureAfterTheSaveKeepsTheFixesMade) {
    makeGameFolder("de_dust3\r\n", kMaps);
    LostAfterTheSave folder("cstrike");
    const CheckReport report = checkFolder({.fix = true}, folder);
    // The failure comes after the save, so fix stays Saved with its fix listed, the file holds
    // De_Dust3, and failure holds the thrown message.
    EXPECT_EQ(report.fix, FixOutcome::Saved);
    EXPECT_EQ(report.fixes, (std::vector<LineFix>{{1, "de_dust3", "De_Dust3"}}));
    EXPECT_EQ(report.failure, "Connection lost");
    EXPECT_EQ(readBytes(cyclePath), "De_Dust3\r\n");
}

} // namespace
} // namespace rotaplan
