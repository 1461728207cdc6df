/*
 * Runs the check command in-process with argument lists, capturing its standard output, error
 * stream and exit status. Status 0 means clean or notes only, 1 means warnings or errors were
 * found, and 2 means the arguments, settings or folder were unusable or a --fix write failed. The
 * fixture builds small game folders inside a temporary folder that is the current folder
 * meanwhile, so reports name paths relative to it. The tests cover report wording and order, the
 * options that pick which map files are read, the rewriting that --fix does and its refusals, the
 * recovery of an interrupted save, and a save made by another program between read and write.
 */
#include "core/check/CheckCommand.h"

#include "core/editor/CommandResult.h"
#include "fs/FileSystem.h"
#include "fs/InterruptedSave.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/support/MapFileWriter.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::FileHeldOpen;
using testing::folderNames;
using testing::HeldFor;
using testing::kHeldByAnother;
using testing::readBytes;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::writeBytes;
using Lines = std::vector<std::string>;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Small game folders in a temporary folder, which is the current folder meanwhile, so that the
// report names the files as cstrike/mapcycle.txt.
class CheckCommandTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir, since it needs dir's path; the temporary folder is the current folder
    // for the fixture's lifetime.
    ScopedCurrentDir inside{dir.str()};
    const std::string settingsPath = dir.file("settings.ini");
    const std::string cyclePath = dir.file("cstrike/mapcycle.txt");

    // Writes the rotation bytes exactly as given and one map file per name; folder may be a nested
    // relative path.
    void makeGameFolder(const std::string& cycle, const Lines& mapFiles,
                        const std::string& folder = "cstrike") {
        stdfs::create_directories(dir.path() / folder / "maps");
        writeBytes(dir.file(folder + "/mapcycle.txt"), cycle);
        for (const auto& file : mapFiles)
            writeBytes(dir.file(folder + "/maps/" + file), testing::mapFileBytes({}));
    }

    // Passing the fixture's settingsPath lets tests that give no folder check the remembered one.
    Outcome run(const Lines& args) {
        std::ostringstream out, err;
        const int status = runCheckCommand(args, settingsPath, out, err);
        return {status, out.str(), err.str()};
    }
};

struct FolderCase {
    const char* name;
    std::string cycle;
    Lines mapFiles;
    Lines args;
    std::string out;
    int status;
};

// Mixed letter case in names and in one extension, so the letter-case warnings have something to
// find.
const Lines kMaps = {"de_dust2.bsp", "De_Dust3.bsp", "cs_office.bsp", "ARENA2.BSP"};
// What every check of a folder without a plugin that reads the rotation ends its own part with.
const std::string kReadOnce =
    "cstrike/mapcycle.txt: note: no plugin here reads the rotation again: the server reads it "
    "once, at its first map change, so it plays an edited rotation only after a restart or a "
    "change of mapcyclefile\n";

// Reports come in this order: per-line findings, the read-once note, unused-map notes, then
// findings from reading map files. Notes alone leave status 0; any warning or error gives 1.
const FolderCase kFolderCases[] = {
    {"clean", "de_dust2\r\ncs_office\r\n", kMaps, {"cstrike"}, kReadOnce, 0},
    {"comments, empty lines, a byte-order mark, blanks and rule text are clean",
     "\xEF\xBB\xBF// rotation for the evening\r\n"
     "\r\n"
     " de_dust2\t\r\n"
     "cs_office \"\\minplayers\\4\\maxplayers\\16\\\"\r\n"
     "De_Dust3 // small map\r\n",
     kMaps,
     {"cstrike"},
     kReadOnce,
     0},
    {"a note alone",
     "de_dust2\r\nde_dust2\r\n",
     kMaps,
     {"cstrike"},
     "cstrike/mapcycle.txt:2: note: 'de_dust2' again, right after line 1: the map plays twice "
     "in a row\n" +
         kReadOnce,
     0},
    {"unused maps are notes",
     "de_dust2\r\n",
     kMaps,
     {"--unused", "cstrike"},
     kReadOnce + "cstrike/mapcycle.txt: note: map 'ARENA2' is not in the rotation\n"
                 "cstrike/mapcycle.txt: note: map 'De_Dust3' is not in the rotation\n"
                 "cstrike/mapcycle.txt: note: map 'cs_office' is not in the rotation\n",
     0},
    {"letter case",
     "de_dust3\r\n",
     kMaps,
     {"cstrike"},
     "cstrike/mapcycle.txt:1: warning: 'de_dust3' names maps/De_Dust3.bsp in other letter case: "
     "the server finds it, but players can't download it from a web mirror, where letter case "
     "counts; did you mean 'De_Dust3'?\n" +
         kReadOnce,
     1},
    {"an extension in other letter case",
     "ARENA2\r\n",
     kMaps,
     {"cstrike"},
     "cstrike/mapcycle.txt:1: warning: 'ARENA2' names maps/ARENA2.BSP, whose extension is in "
     "other letter case: the server finds it, but players can't download it from a web mirror, "
     "where letter case counts\n" +
         kReadOnce,
     1},
    {"a warning alone",
     "de_dust2\r\n\r\ncs_office \\minplayers\\four\r\n",
     kMaps,
     {"cstrike"},
     "cstrike/mapcycle.txt:3: warning: minplayers 'four' in the rule text of 'cs_office' is not "
     "a number: the server takes it for 0, no bound\n" +
         kReadOnce,
     1},
    {"an empty rotation is clean", "", kMaps, {"cstrike"}, kReadOnce, 0},
    {"an empty maps folder",
     "de_dust2\r\n",
     {},
     {"cstrike"},
     "cstrike/mapcycle.txt:1: error: 'de_dust2' names no map: there is no maps/de_dust2.bsp\n" +
         kReadOnce,
     1},
    {"options after the folder, and -- before it",
     "x\n",
     kMaps,
     {"--", "cstrike"},
     "cstrike/mapcycle.txt:1: error: 'x' names no map: there is no maps/x.bsp\n" + kReadOnce,
     1},
    {"a map the comment after another swallows, and two maps on a line",
     "de_dust2 // the classic\r\ncs_office\r\nde_dust2 De_Dust3\r\n",
     kMaps,
     {"cstrike"},
     "cstrike/mapcycle.txt:1: error: 'de_dust2' swallows line 2: with a comment after it on its "
     "line, the server reads 'cs_office' as the rule text of 'de_dust2', not as a map; the "
     "comment belongs on a line of its own\n"
     "cstrike/mapcycle.txt:3: error: 'De_Dust3' follows 'de_dust2' on its line: the server reads "
     "'De_Dust3' as the rule text of 'de_dust2', not as a map; each map needs a line of its "
     "own\n"
     "cstrike/mapcycle.txt:3: note: 'de_dust2' again, right after line 1: the map plays twice in "
     "a row\n" +
         kReadOnce,
     1},
};

TEST_F(CheckCommandTest, ReportsEachFolderWithItsExitStatus) {
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the cstrike folder from scratch, so no case sees another's files.
        stdfs::remove_all(dir.path() / "cstrike");
        makeGameFolder(c.cycle, c.mapFiles);
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, c.status);
        // Without --fix the file must stay byte for byte as written.
        EXPECT_EQ(readBytes(cyclePath), c.cycle) << "written without --fix";
    }
}

TEST_F(CheckCommandTest, WithoutAFolderChecksTheRememberedOne) {
    // The folder is nested, so the remembered relative path games/cstrike is resolved from the
    // current folder, and the report names files under it.
    makeGameFolder("nowhere\r\n", kMaps, "games/cstrike");
    writeBytes(settingsPath, "[SETTINGS]\r\npath=games/cstrike\r\n");
    const Outcome outcome = run({});
    EXPECT_EQ(outcome.out, "games/cstrike/mapcycle.txt:1: error: 'nowhere' names no map: there "
                           "is no maps/nowhere.bsp\ngames/" +
                               kReadOnce);
    EXPECT_EQ(outcome.status, 1);
}

// With --fix the command must still refuse unusable settings outright: status 2, nothing on
// stdout, and neither folder rewritten.
TEST_F(CheckCommandTest, SettingsThatCannotBeUsedAreAnErrorNamingTheFileAndNothingIsFixed) {
    makeGameFolder("de_dust2 \r\n", kMaps);
    const std::string failure =
        "rotaplan check: Cannot read settings file '" + settingsPath + "': ";
    // Cut to 2047 bytes, the path would name cstrike itself.
    const std::string longPath = "cstrike" + std::string(2045, '/') + "other/cstrike";
    makeGameFolder("de_dust2 \r\n", kMaps, longPath);
    writeBytes(settingsPath, "[SETTINGS]\npath=" + longPath + "\n");
    Outcome outcome = run({"--fix"});
    EXPECT_EQ(outcome.err, failure + "its path is longer than 2047 bytes\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(readBytes(cyclePath), "de_dust2 \r\n");
    EXPECT_EQ(readBytes(dir.file(longPath + "/mapcycle.txt")), "de_dust2 \r\n");

    stdfs::remove(settingsPath);
    // A folder at the settings path gives the system's "Is a directory" reason.
    stdfs::create_directory(settingsPath);
    outcome = run({"--fix"});
    EXPECT_EQ(outcome.err, failure + "Is a directory\n");
    EXPECT_EQ(outcome.status, 2);
}

// A save in place (the file has a second name) that died half-way through its write.
TEST_F(CheckCommandTest, AnInterruptedSaveIsReportedAndPutBackOnlyWithFix) {
    // Two lines are duplicated at the ends on purpose; only the half-written state should be
    // reported.
    const std::string oldText = "de_dust2\r\ncs_office\r\nde_dust2\r\n";
    makeGameFolder(oldText, kMaps);
    // A second hard link makes this a save in place, which the test's own comment names as the
    // case.
    ASSERT_EQ(::link(cyclePath.c_str(), dir.file("second-name.txt").c_str()), 0);
    const std::string newText = "cs_office\r\n";
    const std::string mixed = newText + oldText.substr(newText.size());
    // Records the content from before the save, then the write below leaves the file half new,
    // half old.
    ASSERT_TRUE(fs::keepInterruptedSave(cyclePath, oldText, newText));
    writeBytes(cyclePath, mixed);

    Outcome outcome = run({"cstrike"});
    EXPECT_EQ(outcome.out,
              "cstrike/mapcycle.txt: warning: a save was interrupted part-way: the file is part "
              "new, part old; --fix puts back its content from before that save\n"
              "cstrike/mapcycle.txt:2: error: 's_office' names no map: there is no "
              "maps/s_office.bsp\n" +
                  kReadOnce);
    EXPECT_EQ(outcome.status, 1);
    // Without --fix the report warns and the mixed file stays.
    EXPECT_EQ(readBytes(cyclePath), mixed);

    // --fix restores the old text, reports that alone, exits 0, and leaves no record of the
    // interrupted save.
    outcome = run({"--fix", "cstrike"});
    EXPECT_EQ(
        outcome.out,
        "cstrike/mapcycle.txt: fixed: put back the content from before an interrupted save\n" +
            kReadOnce);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readBytes(cyclePath), oldText);
    EXPECT_FALSE(fs::findInterruptedSave(cyclePath));

    // Changed since: nothing is put back, and the copy is named.
    const auto copy = fs::keepInterruptedSave(cyclePath, oldText, newText);
    ASSERT_TRUE(copy);
    writeBytes(cyclePath, "de_dust2\r\n");
    outcome = run({"--fix", "cstrike"});
    EXPECT_EQ(outcome.out, "cstrike/mapcycle.txt: warning: a save was interrupted, and the file "
                           "has changed since; its content from before that save is in " +
                               copy->copyPath + "\n" + kReadOnce);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(readBytes(cyclePath), "de_dust2\r\n");
    // Removes the kept copy so nothing is left in the temporary folder.
    fs::discardInterruptedSave(*copy);
}

// Every failure goes to the error stream with the command's prefix, leaves stdout empty and exits
// 2.
TEST_F(CheckCommandTest, AFolderOrAFileThatCannotBeReadSaysWhatToGive) {
    makeGameFolder("de_dust2\r\n", kMaps);
    makeGameFolder("de_dust2\r\n", kMaps, "nomaps/cstrike");
    stdfs::remove_all(dir.path() / "nomaps/cstrike/maps");
    // valve has both files yet fails the check, as cstrike/ with a trailing slash does.
    makeGameFolder("de_dust2\r\n", kMaps, "valve");
    const std::string prefix = "rotaplan check: ";
    struct Row {
        Lines args;
        std::string err;
    };
    const Row rows[] = {
        {{}, prefix + "Path is not set! Give the path to Your 'cstrike' folder as GAME_FOLDER.\n"},
        {{"missing/cstrike"},
         prefix + "missing/cstrike: File 'mapcycle.txt' not found! Give the path to Your " +
             "'cstrike' folder as GAME_FOLDER.\n"},
        {{"nomaps/cstrike"},
         prefix + "nomaps/cstrike: Folder 'maps' not found! Give the path to Your 'cstrike' " +
             "folder as GAME_FOLDER.\n"},
        {{"valve"}, prefix + "valve: " + kNotValidPath + "\n"},
        {{"cstrike/"}, prefix + "cstrike/: " + kNotValidPath + "\n"},
        {{"--fast"}, prefix + "unknown option '--fast'\nTry 'rotaplan check --help'.\n"},
        {{"cstrike", "valve"},
         prefix +
             "one game folder only, not 'cstrike' and 'valve'\nTry 'rotaplan check --help'.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.err);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.status, 2);
    }

    // Another Rotaplan saving it holds the file locked against reading.
    FileHeldOpen saving(cyclePath, HeldFor::Writing);
    const Outcome outcome = run({"cstrike"});
    EXPECT_EQ(outcome.err, prefix + "Cannot open file \"" + cyclePath + "\". " +
                               fs::systemErrorText(kHeldByAnother) + "\n");
    EXPECT_EQ(outcome.status, 2);
}

TEST_F(CheckCommandTest, HelpDescribesTheCommand) {
    // --help wins even after a folder: usage on stdout, status 0.
    const Outcome outcome = run({"cstrike", "--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.out.starts_with(
        "Usage: rotaplan check [--unused] [--all-maps | --lines-only] [--fix] [GAME_FOLDER]"));
    EXPECT_NE(outcome.out.find("--fix"), std::string::npos);
}

TEST_F(CheckCommandTest, TheSampleFolderShowsItsFaultsOnPurpose) {
    dir.copyExampleGameFolder();
    const std::string faults =
        "cstrike/mapcycle.txt:3: warning: 'ARENA2' names maps/ARENA2.BSP, whose extension is in "
        "other letter case: the server finds it, but players can't download it from a web mirror, "
        "where letter case counts\n" +
        kReadOnce +
        "cstrike/maps/ice_works.bsp: error: WAD 'ice_works.wad' (worldspawn's wad, for the "
        "textures it holds) is in none of the folders the server searches: the server stops "
        "(\"couldn't open ice_works.wad\")\n"
        "cstrike/mapcycle.txt:5: note: 'ice_works' is in the rotation here\n";
    const Outcome outcome = run({"cstrike"});
    EXPECT_EQ(outcome.out, faults);
    EXPECT_EQ(outcome.status, 1);
    // Every other map is sound; a folder named like a map can't be.
    const Outcome all = run({"--all-maps", "cstrike"});
    EXPECT_EQ(all.out, faults + "cstrike/maps/workshop.bsp: error: the server can't read it: " +
                           "Cannot open file \"" + dir.file("cstrike/maps/workshop.bsp") +
                           "\". Is a directory\n");
}

TEST_F(CheckCommandTest, AllMapsReadsTheMapsNoLineNamesAndLinesOnlyReadsNone) {
    makeGameFolder("de_dust2\r\n", kMaps);
    // HTML in place of a map: by default it is read only while the rotation names it.
    writeBytes(dir.file("cstrike/maps/cs_office.bsp"), "<html>");
    const std::string office = "cstrike/maps/cs_office.bsp: error: not a GoldSrc map: an HTML "
                               "page (it starts '<htm'): the server stops (\"has wrong version "
                               "number (1836345404 should be 30)\")\n";
    struct Row {
        Lines args;
        std::string out;
        int status;
    };
    // The error from reading a map file comes after the unused-map notes.
    const Row rows[] = {
        {{"cstrike"}, kReadOnce, 0},
        {{"--all-maps", "cstrike"}, kReadOnce + office, 1},
        {{"--all-maps", "--unused", "cstrike"},
         kReadOnce +
             "cstrike/mapcycle.txt: note: map 'ARENA2' is not in the rotation\n"
             "cstrike/mapcycle.txt: note: map 'De_Dust3' is not in the rotation\n"
             "cstrike/mapcycle.txt: note: map 'cs_office' is not in the rotation\n" +
             office,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.front());
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.status, row.status);
    }

    // Once the rotation names cs_office it is read without --all-maps, and the error gets a note
    // pointing at its line.
    writeBytes(cyclePath, "cs_office\r\n");
    const Outcome read = run({"cstrike"});
    EXPECT_EQ(read.out, kReadOnce + office +
                            "cstrike/mapcycle.txt:1: note: 'cs_office' is in the rotation here\n");
    EXPECT_EQ(read.status, 1);
    // --lines-only reads no map file, even one the rotation names.
    const Outcome linesOnly = run({"--lines-only", "cstrike"});
    EXPECT_EQ(linesOnly.out, kReadOnce);
    EXPECT_EQ(linesOnly.status, 0);
    // Combining --all-maps with --lines-only is a usage error with status 2.
    const Outcome both = run({"--all-maps", "--lines-only", "cstrike"});
    EXPECT_EQ(both.err, "rotaplan check: '--all-maps' reads map files, '--lines-only' none: give "
                        "one of them\nTry 'rotaplan check --help'.\n");
    EXPECT_EQ(both.status, 2);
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
// De_Dust and DE_DUST make 'de_dust' match two maps, so it has no single answer and stays as it
// is.
const Lines kMessyMaps = {"de_dust2.bsp", "De_Dust3.bsp", "cs_office.bsp", "De_Dust.bsp",
                          "DE_DUST.bsp"};

TEST_F(CheckCommandTest, FixMakesTheFixesWithOneAnswerAndLeavesTheRest) {
    makeGameFolder(kMessyCycle, kMessyMaps);
    const Outcome fixed = run({"--fix", "cstrike"});
    EXPECT_EQ(fixed.out,
              "cstrike/mapcycle.txt:2: fixed: 'de_dust3' is now 'De_Dust3'\n"
              "cstrike/mapcycle.txt:4: fixed: ' cs_office.bsp\\x09' is now ' cs_office\\x09'\n"
              "cstrike/mapcycle.txt:5: fixed: 'nowhere // gone' is now '// "
              "gone\\x0D\\x0Anowhere'\n"
              "cstrike/mapcycle.txt:6: error: 'nowhere' names no map: there is no "
              "maps/nowhere.bsp\n"
              "cstrike/mapcycle.txt:7: warning: 'de_dust' names 2 maps in other letter case: "
              "'DE_DUST', 'De_Dust': the server finds one of them, but players can't download it "
              "from a web mirror, where letter case counts\n"
              "cstrike/mapcycle.txt:9: warning: a NUL byte ends the rotation here: the 6 bytes "
              "after it are ignored\n" +
                  kReadOnce);
    EXPECT_EQ(fixed.err, "");
    EXPECT_EQ(fixed.status, 1);
    // Blanks around a name stay and only ".bsp" goes; the comment moves above its map; the BOM,
    // the blank lines and the tail after the NUL stay.
    EXPECT_EQ(readBytes(cyclePath), "\xEF\xBB\xBF"
                                    "de_dust2\r\nDe_Dust3\n\r\n cs_office\t\r\n// gone\r\n"
                                    "nowhere\r\nde_dust\r\n  \r\n" +
                                        kNulTail);
    // The folder holds only the rewritten file and maps, so no temporary or backup file is left
    // behind.
    EXPECT_EQ(folderNames(dir.file("cstrike")), (Lines{"mapcycle.txt", "maps"}));

    // What is left is reported as it was, and a second --fix writes nothing.
    const std::string after = readBytes(cyclePath);
    const Outcome again = run({"--fix", "cstrike"});
    EXPECT_EQ(again.out, fixed.out.substr(fixed.out.find("cstrike/mapcycle.txt:6: error")));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(readBytes(cyclePath), after);
}

TEST_F(CheckCommandTest, AFixedFileChecksClean) {
    // Extension, letter case and a trailing comment in one line; after --fix the file checks
    // clean.
    makeGameFolder("\xEF\xBB\xBF"
                   "DE_DUST2.BSP // first\r\ncs_office\r\n\r\nde_dust3 \r\n",
                   kMaps);
    const Outcome fixed = run({"--fix", "cstrike"});
    EXPECT_EQ(fixed.status, 0);
    EXPECT_EQ(readBytes(cyclePath), "\xEF\xBB\xBF"
                                    "// first\r\nde_dust2\r\ncs_office\r\n\r\nDe_Dust3 \r\n");
    const Outcome check = run({"cstrike"});
    EXPECT_EQ(check.out, kReadOnce);
    EXPECT_EQ(check.status, 0);
}

// Blank lines are no fault any more; were they one, the fix would not empty the rotation.
TEST_F(CheckCommandTest, FixNeverEmptiesTheRotation) {
    // Blank-only lines are kept and not reported, so the rotation keeps its lines.
    makeGameFolder("\r\n  \r\n", kMaps);
    const Outcome outcome = run({"--fix", "cstrike"});
    EXPECT_EQ(outcome.out, kReadOnce);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readBytes(cyclePath), "\r\n  \r\n");
}

TEST_F(CheckCommandTest, AFailedFixLosesNothing) {
    makeGameFolder(kMessyCycle, kMessyMaps);
    const Outcome before = run({"cstrike"});
    const std::string failure = "rotaplan check: Cannot create file \"" + cyclePath + "\". ";
    {
        // Another Rotaplan reading it: the file can be read, not replaced.
        FileHeldOpen reading(cyclePath, HeldFor::Reading);
        const Outcome outcome = run({"--fix", "cstrike"});
        EXPECT_EQ(outcome.out, before.out);
        EXPECT_EQ(outcome.err,
                  failure + fs::systemErrorText(kHeldByAnother) + "; nothing was changed\n");
        EXPECT_EQ(outcome.status, 2);
    }
#ifndef _WIN32
    // A read-only file in a read-only folder, as a user who is not root (root writes anyway).
    ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.file("cstrike").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(cyclePath.c_str(), 0444), 0);
    const std::string result = testing::runUnprivileged([&] {
        const Outcome outcome = run({"--fix", "cstrike"});
        return std::to_string(outcome.status) + " " + outcome.err;
    });
    // Restores the folder's write permission, so the temporary folder can be removed afterwards.
    ASSERT_EQ(::chmod(dir.file("cstrike").c_str(), 0755), 0);
    EXPECT_EQ(result, "2 " + failure + "Permission denied; nothing was changed\n");
#endif
    // After both failures the file holds its original bytes and no other file has appeared.
    EXPECT_EQ(readBytes(cyclePath), kMessyCycle);
    EXPECT_EQ(folderNames(dir.file("cstrike")), (Lines{"mapcycle.txt", "maps"}));
}

// A game folder whose mapcycle.txt another program saves right after the check has read it.
class SavedMeanwhile : public GameFolderOpener {
public:
    explicit SavedMeanwhile(std::string theirs) : theirs_(std::move(theirs)) {}

    std::unique_ptr<GameFolder> open(const std::string& address) const override {
        class Folder : public LocalGameFolder {
        public:
            Folder(const std::string& path, const std::string& theirs)
                : LocalGameFolder(path), theirs_(theirs) {}
            LoadedCycleFile readCycleFile() override {
                // The read returns the content from before the write, so the check works from
                // stale data.
                LoadedCycleFile read = LocalGameFolder::readCycleFile();
                writeBytes(cycleFileName(), theirs_);
                return read;
            }

        private:
            // A reference to the opener's string, so the opener must outlive every folder it
            // opens.
            const std::string& theirs_;
        };
        return std::make_unique<Folder>(address, theirs_);
    }

private:
    std::string theirs_;
};

// --fix must notice the file changed after its read and stop: status 2, the other program's
// content stays, and no extra file is left.
TEST_F(CheckCommandTest, FixRefusesToWriteOverASaveMadeSinceItsRead) {
    makeGameFolder(kMessyCycle, kMessyMaps);
    const std::string theirs = "de_dust2\r\n";
    std::ostringstream out, err;
    const int status =
        runCheckCommand({"--fix", "cstrike"}, settingsPath, out, err, SavedMeanwhile(theirs));
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.str().find("was changed by another program"), std::string::npos) << err.str();
    EXPECT_EQ(readBytes(cyclePath), theirs);
    EXPECT_EQ(folderNames(dir.file("cstrike")), (Lines{"mapcycle.txt", "maps"}));
}

} // namespace
} // namespace rotaplan
