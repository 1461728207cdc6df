#include "cli/CheckOutput.h"
#include "cli/TerminalFolderAccess.h"
#include "fs/FileSystem.h"
#include "fs/InterruptedSave.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/support/RunCliInProcess.h"
#include "tests/support/SmallGameFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::FileHeldOpen;
using testing::HeldFor;
using testing::kHeldByAnother;
using testing::ProgramOutcome;
using testing::readBytes;
using testing::writeBytes;
using Lines = std::vector<std::string>;

// `check` run as rotaplan-cli runs it.
class CheckSubcommandTest : public testing::SmallGameFolders {
protected:
    // The settings file lies in the fixture's folder, so a remembered game folder comes only from
    // what a test writes there.
    const std::string settingsPath = dir.file("settings.ini");
    const SettingsFiles settings{settingsPath};

    // The program name is what the error and help lines start with.
    ProgramOutcome run(const Lines& args, const std::string& program = "rotaplan-cli") {
        Lines arguments{"check"};
        arguments.insert(arguments.end(), args.begin(), args.end());
        const std::unique_ptr<cli::FolderAccess> folders = cli::terminalFolderAccess(settings);
        return testing::runCli(arguments, *folders, settings, program);
    }
};

// One of the maps is in mixed case, so the letter-case findings and fixes have something to work
// on.
const Lines kMaps = {"de_dust2.bsp", "De_Dust3.bsp", "cs_office.bsp"};
// What every check of a folder without a plugin that reads the rotation ends its own part with.
std::string readOnce(const std::string& folder = "cstrike") {
    return folder +
           "/mapcycle.txt: note: no plugin here reads the rotation again: the server reads it "
           "once, at its first map change, so it plays an edited rotation only after a restart "
           "or a change of mapcyclefile\n";
}

TEST_F(CheckSubcommandTest, PrintsALinePerFindingAndGivesOneAboveANote) {
    // A game folder whose name starts with '-' can only be given after "--".
    makeGameFolder("", kMaps, "-odd/cstrike");
    struct Row {
        const char* name;
        std::string cycle;
        Lines args;
        std::string out;
        int exitCode;
    };
    const Row rows[] = {
        {"clean", "de_dust2\r\n", {"cstrike"}, readOnce(), 0},
        {"a note alone",
         "de_dust2\r\nde_dust2\r\n",
         {"cstrike"},
         "cstrike/mapcycle.txt:2: note: 'de_dust2' again, right after line 1: the map plays "
         "twice in a row\n" +
             readOnce(),
         0},
        {"notes about the file name no line",
         "de_dust2\r\n",
         {"cstrike", "--unused"},
         readOnce() + "cstrike/mapcycle.txt: note: map 'De_Dust3' is not in the rotation\n"
                      "cstrike/mapcycle.txt: note: map 'cs_office' is not in the rotation\n",
         0},
        {"a warning",
         "de_dust2\r\n\r\ncs_office \\minplayers\\four\r\n",
         {"cstrike"},
         "cstrike/mapcycle.txt:3: warning: minplayers 'four' in the rule text of 'cs_office' is "
         "not a number: the server takes it for 0, no bound\n" +
             readOnce(),
         1},
        {"an error",
         "x\n",
         {"cstrike"},
         "cstrike/mapcycle.txt:1: error: 'x' names no map: there is no maps/x.bsp\n" + readOnce(),
         1},
        {"-- ends the options",
         "",
         {"--unused", "--", "-odd/cstrike"},
         readOnce("-odd/cstrike") +
             "-odd/cstrike/mapcycle.txt: note: map 'De_Dust3' is not in the rotation\n"
             "-odd/cstrike/mapcycle.txt: note: map 'cs_office' is not in the rotation\n"
             "-odd/cstrike/mapcycle.txt: note: map 'de_dust2' is not in the rotation\n",
         0},
    };
    // Each row rewrites the cstrike folder's rotation; the -odd folder keeps the empty rotation it
    // was made with, so all three of its maps are unused.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeGameFolder(row.cycle, kMaps);
        const ProgramOutcome outcome = run(row.args);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.exitCode, row.exitCode);
    }
}

TEST_F(CheckSubcommandTest, WithoutAFolderChecksTheRememberedOne) {
    // No folder is given, so the path= in the settings file picks games/cstrike.
    makeGameFolder("nowhere\r\n", kMaps, "games/cstrike");
    writeBytes(settingsPath, "[SETTINGS]\r\npath=games/cstrike\r\n");
    const ProgramOutcome outcome = run({});
    EXPECT_EQ(outcome.out, "games/cstrike/mapcycle.txt:1: error: 'nowhere' names no map: there "
                           "is no maps/nowhere.bsp\n" +
                               readOnce("games/cstrike"));
    EXPECT_EQ(outcome.exitCode, 1);
}

TEST_F(CheckSubcommandTest, SettingsThatCannotBeUsedAreAnErrorNamingTheFileAndNothingIsFixed) {
    makeGameFolder("de_dust2 \r\n", kMaps);
    const std::string failure =
        "rotaplan-cli check: Cannot read settings file '" + settingsPath + "': ";
    // Cut to 2047 bytes, the path would name cstrike itself.
    const std::string longPath = "cstrike" + std::string(2045, '/') + "other/cstrike";
    // The long path is 7 + 2045 + 13 = 2065 bytes, and it names a real folder with the same
    // rotation as cstrike.
    makeGameFolder("de_dust2 \r\n", kMaps, longPath);
    writeBytes(settingsPath, "[SETTINGS]\npath=" + longPath + "\n");
    ProgramOutcome outcome = run({"--fix"});
    EXPECT_EQ(outcome.err, failure + "its path is longer than 2047 bytes\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.exitCode, 2);
    // Both rotations still end in a space: the settings error stops the run before --fix writes
    // anything.
    EXPECT_EQ(readBytes(cyclePath), "de_dust2 \r\n");
    EXPECT_EQ(readBytes(dir.file(longPath + "/mapcycle.txt")), "de_dust2 \r\n");

    stdfs::remove(settingsPath);
    // A folder where the settings file should be is an error that carries the system's own text.
    stdfs::create_directory(settingsPath);
    outcome = run({"--fix"});
    EXPECT_EQ(outcome.err, failure + "Is a directory\n");
    EXPECT_EQ(outcome.exitCode, 2);
}

TEST_F(CheckSubcommandTest, AFolderAFileOrArgumentsThatFailSayWhatToGive) {
    makeGameFolder("de_dust2\r\n", kMaps);
    makeGameFolder("de_dust2\r\n", kMaps, "nomaps/cstrike");
    // This folder has a rotation but no maps folder.
    stdfs::remove_all(dir.path() / "nomaps/cstrike/maps");
    // A folder not named cstrike, like this one or "cstrike/" with its trailing slash, is refused
    // as no valid path.
    makeGameFolder("de_dust2\r\n", kMaps, "valve");
    const std::string prefix = "rotaplan-cli check: ";
    const std::string tryHelp = "Try 'rotaplan-cli check --help'.\n";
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
        {{"valve"}, prefix + "valve: Is not a valid path!\n"},
        {{"cstrike/"}, prefix + "cstrike/: Is not a valid path!\n"},
        {{"--fast"}, prefix + "unknown option '--fast'\n" + tryHelp},
        {{"cstrike", "-x"}, prefix + "unknown option '-x'\n" + tryHelp},
        {{"cstrike", "valve"},
         prefix + "one game folder only, not 'cstrike' and 'valve'\n" + tryHelp},
        {{"--", "cstrike", "valve"},
         prefix + "one game folder only, not 'cstrike' and 'valve'\n" + tryHelp},
        {{"--all-maps", "--lines-only", "cstrike"},
         prefix + "'--all-maps' reads map files, '--lines-only' none: give one of them\n" +
             tryHelp},
    };
    // Every argument or folder failure gives exit code 2, with nothing on stdout.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.err);
        const ProgramOutcome outcome = run(row.args);
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.exitCode, 2);
    }

    // Another Rotaplan saving it holds the file locked against reading.
    FileHeldOpen saving(cyclePath, HeldFor::Writing);
    const ProgramOutcome outcome = run({"cstrike"});
    EXPECT_EQ(outcome.err, prefix + "Cannot open file \"" + cyclePath + "\". " +
                               fs::systemErrorText(kHeldByAnother) + "\n");
    EXPECT_EQ(outcome.exitCode, 2);
}

// A save in place (the file has a second name) that died half-way through its write.
TEST_F(CheckSubcommandTest, AnInterruptedSaveIsAWarningUntilFixPutsItBack) {
    const std::string oldText = "de_dust2\r\ncs_office\r\n";
    // Cut where a line ends: the file as the save left it is a sound rotation.
    const std::string newText = "De_Dust3\r\n";
    makeGameFolder(oldText, kMaps);
    ASSERT_EQ(::link(cyclePath.c_str(), dir.file("second-name.txt").c_str()), 0);
    // The old and new texts are recorded as the kept copy of a save in progress; that copy is what
    // --fix restores from and what the later message names.
    ASSERT_TRUE(fs::keepInterruptedSave(cyclePath, oldText, newText));
    // The file starts with the 10 new bytes, and the old text follows from byte 10 on:
    // "De_Dust3\r\ncs_office\r\n", a rotation with no error of its own.
    writeBytes(cyclePath, newText + oldText.substr(newText.size()));

    ProgramOutcome outcome = run({"cstrike"});
    EXPECT_EQ(outcome.out,
              "cstrike/mapcycle.txt: warning: a save was interrupted part-way: the file is part "
              "new, part old; --fix puts back its content from before that save\n" +
                  readOnce());
    EXPECT_EQ(outcome.exitCode, 1) << "a warning, though the rotation is sound";

    // --fix puts the old text back, and the exit code drops to 0.
    outcome = run({"--fix", "cstrike"});
    EXPECT_EQ(
        outcome.out,
        "cstrike/mapcycle.txt: fixed: put back the content from before an interrupted save\n" +
            readOnce());
    EXPECT_EQ(outcome.exitCode, 0);

    // A fresh copy is recorded, and then the file is given content that is neither the old nor the
    // part-new text.
    const auto copy = fs::keepInterruptedSave(cyclePath, oldText, newText);
    ASSERT_TRUE(copy);
    writeBytes(cyclePath, "de_dust2\r\n");
    // Because the file has changed since the save, --fix leaves it alone and names where the old
    // content is kept; the exit code stays at 1.
    outcome = run({"--fix", "cstrike"});
    EXPECT_EQ(outcome.out, "cstrike/mapcycle.txt: warning: a save was interrupted, and the file "
                           "has changed since; its content from before that save is in " +
                               copy->copyPath + "\n" + readOnce());
    EXPECT_EQ(outcome.exitCode, 1);
    // The kept copy is removed so that it outlives the test in no folder.
    fs::discardInterruptedSave(*copy);
}

TEST_F(CheckSubcommandTest, FixPrintsWhatChangedThenWhatIsLeft) {
    // The rotation starts with a UTF-8 byte order mark and mixes line endings, a blank line, a
    // leading space with a .bsp suffix and a tab, and a name with no map.
    makeGameFolder("\xEF\xBB\xBF"
                   "de_dust2\r\nde_dust3\n\r\n cs_office.bsp\t\r\nnowhere\r\n",
                   kMaps);
    const ProgramOutcome outcome = run({"--fix", "cstrike"});
    // Only the fixes with one answer are made. The tab is printed as \x09, and the line with no
    // map is left as an error, which gives exit code 1.
    EXPECT_EQ(outcome.out,
              "cstrike/mapcycle.txt:2: fixed: 'de_dust3' is now 'De_Dust3'\n"
              "cstrike/mapcycle.txt:4: fixed: ' cs_office.bsp\\x09' is now ' cs_office\\x09'\n"
              "cstrike/mapcycle.txt:5: error: 'nowhere' names no map: there is no "
              "maps/nowhere.bsp\n" +
                  readOnce());
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitCode, 1);
    // The byte order mark, the LF-only line and the whitespace around the name are kept: only the
    // fixed names change.
    EXPECT_EQ(readBytes(cyclePath), "\xEF\xBB\xBF"
                                    "de_dust2\r\nDe_Dust3\n\r\n cs_office\t\r\nnowhere\r\n");
}

TEST_F(CheckSubcommandTest, AFixNotMadeSaysWhy) {
    // Nothing to fix: nothing is written, nothing said.
    makeGameFolder("\r\n  \r\n", kMaps);
    ProgramOutcome outcome = run({"--fix", "cstrike"});
    EXPECT_EQ(outcome.out, readOnce());
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(readBytes(cyclePath), "\r\n  \r\n");

    // This rotation has one fixable line, de_dust3 in the wrong letter case.
    makeGameFolder("de_dust2\r\nde_dust3\r\ncs_office\r\n", kMaps);
    // Another Rotaplan reading it: the file can be read, not replaced.
    FileHeldOpen reading(cyclePath, HeldFor::Reading);
    // The file can't be replaced, so the letter-case finding is reported as a warning instead of a
    // fix, stderr says nothing changed, and the exit code is 2.
    outcome = run({"--fix", "cstrike"});
    EXPECT_EQ(outcome.out,
              "cstrike/mapcycle.txt:2: warning: 'de_dust3' names maps/De_Dust3.bsp in other letter "
              "case: the server finds it, but players can't download it from a web mirror, where "
              "letter case counts; did you mean 'De_Dust3'?\n" +
                  readOnce());
    EXPECT_EQ(outcome.err, "rotaplan-cli check: Cannot create file \"" + cyclePath + "\". " +
                               fs::systemErrorText(kHeldByAnother) + "; nothing was changed\n");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(readBytes(cyclePath), "de_dust2\r\nde_dust3\r\ncs_office\r\n");
}

// What was done before a failure is printed before it.
TEST(CheckOutput, AReportCutShortShowsWhatWasDoneThenTheFailure) {
    struct Row {
        const char* name;
        CheckReport report;
        std::string out;
    };
    const Row rows[] = {
        {"failed after the save",
         {.fix = FixOutcome::Saved,
          .fixes = {{1, "de_dust3", "De_Dust3"}},
          .failure = "Connection lost"},
         "x/mapcycle.txt:1: fixed: 'de_dust3' is now 'De_Dust3'\n"},
        {"failed after an interrupted save was found",
         {.interruptedSave = {InterruptedSave::State::PartWritten}, .failure = "Connection lost"},
         "x/mapcycle.txt: warning: a save was interrupted part-way: the file is part new, part "
         "old; --fix puts back its content from before that save\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ostringstream out, err;
        cli::CheckOutput output("rotaplan check", out, err);
        EXPECT_EQ(output.report(row.report, "x", "x/mapcycle.txt"), 2);
        EXPECT_EQ(out.str(), row.out);
        EXPECT_EQ(err.str(), "rotaplan check: Connection lost\n");
    }
}

// The window refuses to save an empty rotation; so does a fix, in the window's words.
TEST(CheckOutput, AFixThatWouldEmptyTheRotationIsRefused) {
    std::ostringstream out, err;
    cli::CheckOutput output("rotaplan check", out, err);
    // A refused fix that would empty the rotation prints no finding and returns 0; the only output
    // is the window's refusal text on stderr.
    EXPECT_EQ(output.report({.fix = FixOutcome::WouldEmpty}, "x", "x/mapcycle.txt"), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "rotaplan check: Due to errors, You cannot save an empty list...\n");
}

TEST_F(CheckSubcommandTest, HelpTellsTheOptionsAndTheExitStatus) {
    // --help wins even after a folder: exit code 0, and nothing on stderr.
    const ProgramOutcome help = run({"cstrike", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with(
        "Usage: rotaplan-cli check [--unused] [--all-maps | --lines-only] [--fix] "
        "[--downloads[=URL]] [GAME_FOLDER]\n"
        "\nChecks the map rotation of a game folder: "))
        << help.out;
    // The option lines are matched whole, with their wrapping and indentation.
    EXPECT_NE(help.out.find("\n  --fix         make every fix that has exactly one answer, save "
                            "the file and print what\n                changed; without it "
                            "nothing is written\n  --downloads   also ask the download mirror, "
                            "at URL with --downloads=URL, else the one\n                "
                            "sv_downloadurl names in server.cfg, for every file a player may "
                            "fetch for\n                the rotation's maps\n"
                            "  -h, --help    show this help\n"),
              std::string::npos)
        << help.out;
    EXPECT_TRUE(help.out.ends_with("\n\nExit status: 0 when nothing is above a note, 1 when "
                                   "there is a warning or an error,\n2 when the folder or the "
                                   "file cannot be read or written.\n"))
        << help.out;
}

} // namespace
} // namespace rotaplan
