/*
 * Tests how locateSettingsFiles picks the user's own settings file and a shared administrators'
 * file from a SettingsEnvironment whose file-system probes are lambdas. It then tests reading and
 * writing through SettingsFiles on real files in a temporary folder, and a Session started from
 * them. An unpackaged program keeps its file beside the executable when that folder is writable.
 * Otherwise the own file goes under the config home and the file beside the executable becomes the
 * shared one. A packaged program never uses the executable's folder and takes its shared file from
 * the config dirs list.
 */
#include "core/settings/SettingsLocation.h"
#include "core/editor/Session.h"
#include "core/settings/Settings.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::thrownMessage;
using testing::writeBytes;

// --- Which file: the rule ---

struct LocationCase {
    const char* name;
    std::string executable;
    bool folderWritable;
    // nullopt means the variable is unset; the cases expect an empty or relative value to be
    // treated the same way.
    std::optional<std::string> configHome;
    std::string home;
    std::string own;
    // Empty when no shared file is expected.
    std::string shared;
};

// Trailing separators are dropped before joining. A config home ending in '//' gives
// '.../cfg/rotaplan/settings.ini', and a home of '/' gives '/.config/rotaplan/settings.ini' rather
// than a doubled slash. When neither config home nor home is an absolute path, the file stays in
// the executable's folder even though that folder is not writable.
const LocationCase kLocationCases[] = {
    {"WritableFolderKeepsTheFileBesideTheExecutable", "/home/ann/rotaplan/rotaplan", true,
     "/home/ann/cfg", "/home/ann", "/home/ann/rotaplan/settings.ini", ""},
    {"SystemFolderUsesXdgConfigHome", "/usr/bin/rotaplan", false, "/home/ann/cfg", "/home/ann",
     "/home/ann/cfg/rotaplan/settings.ini", "/usr/bin/settings.ini"},
    {"XdgConfigHomeUnsetMeansDotConfig", "/usr/bin/rotaplan", false, std::nullopt, "/home/ann",
     "/home/ann/.config/rotaplan/settings.ini", "/usr/bin/settings.ini"},
    {"EmptyXdgConfigHomeIsUnset", "/usr/bin/rotaplan", false, "", "/home/ann",
     "/home/ann/.config/rotaplan/settings.ini", "/usr/bin/settings.ini"},
    {"RelativeXdgConfigHomeIsIgnored", "/usr/bin/rotaplan", false, "cfg", "/home/ann",
     "/home/ann/.config/rotaplan/settings.ini", "/usr/bin/settings.ini"},
    {"TrailingSeparatorsDropped", "/usr/bin/rotaplan", false, "/home/ann/cfg//", "/home/ann/",
     "/home/ann/cfg/rotaplan/settings.ini", "/usr/bin/settings.ini"},
    {"HomeAtTheRoot", "/opt/rotaplan/rotaplan", false, std::nullopt, "/",
     "/.config/rotaplan/settings.ini", "/opt/rotaplan/settings.ini"},
    {"NoHomeKnownKeepsTheFileBesideTheExecutable", "/usr/bin/rotaplan", false, std::nullopt, "",
     "/usr/bin/settings.ini", ""},
    {"RelativeHomeCountsAsUnknown", "/usr/bin/rotaplan", false, "x", "home/ann",
     "/usr/bin/settings.ini", ""},
    {"UnknownExecutableInAWritableCurrentFolder", "", true, std::nullopt, "/home/ann",
     "settings.ini", ""},
    {"UnknownExecutableInAReadOnlyCurrentFolder", "", false, std::nullopt, "/home/ann",
     "/home/ann/.config/rotaplan/settings.ini", "settings.ini"},
};

TEST(SettingsLocation, FollowsTheRule) {
    for (const LocationCase& c : kLocationCases) {
        SCOPED_TRACE(c.name);
        std::string asked;
        // configDirs and isFile are fixed here, yet in these unpackaged cases the expected shared
        // path only ever comes from the executable's folder.
        SettingsEnvironment environment{.executablePath = c.executable,
                                        .configHome = c.configHome,
                                        .configDirs = "/etc/xdg",
                                        .home = c.home,
                                        .packaged = false,
                                        .canWriteFolder =
                                            [&](const std::string& folder) {
                                                // Records which folder's writability was probed,
                                                // checked at the end of the loop.
                                                asked = folder;
                                                return c.folderWritable;
                                            },
                                        .isFile = [](const std::string&) { return true; }};
        SettingsFiles files = locateSettingsFiles(environment);
        EXPECT_EQ(files.own, c.own);
        EXPECT_EQ(files.shared, c.shared);
        // In these unpackaged cases the own file is in the config folder exactly when a shared
        // file is expected.
        EXPECT_EQ(files.inConfigFolder(), !c.shared.empty());
        // The folder up to and including the last '/': '/usr/bin/rotaplan' gives '/usr/bin/'. For
        // an empty path rfind returns npos, npos + 1 wraps to 0, the folder is empty, and the
        // probe must have been for '.'.
        const std::string folder = c.executable.substr(0, c.executable.rfind('/') + 1);
        EXPECT_EQ(asked, folder.empty() ? "." : folder);
    }
}

struct PackagedCase {
    const char* name;
    std::optional<std::string> configHome;
    std::string home;
    // nullopt and an empty string both fall back to '/etc/xdg', as the cases show.
    std::optional<std::string> configDirs;
    // The administrators' files that exist.
    std::vector<std::string> existing;
    std::string own;
    std::string shared;
};

// The shared file is the first existing one among the absolute entries of the list. For
// '/a:/b/:/c' with the last two present, '/a' is missing and '/b/' loses its trailing slash,
// giving '/b/rotaplan/settings.ini'. Relative and empty entries are skipped even when a file under
// them exists, and a set list replaces '/etc/xdg' entirely.
const PackagedCase kPackagedCases[] = {
    {"NoDefaultAnywhere",
     std::nullopt,
     "/root",
     std::nullopt,
     {},
     "/root/.config/rotaplan/settings.ini",
     ""},
    {"UnsetConfigDirsMeansEtcXdg",
     "/home/ann/cfg",
     "/home/ann",
     std::nullopt,
     {"/etc/xdg/rotaplan/settings.ini"},
     "/home/ann/cfg/rotaplan/settings.ini",
     "/etc/xdg/rotaplan/settings.ini"},
    {"EmptyConfigDirsMeansEtcXdg",
     std::nullopt,
     "/home/ann",
     "",
     {"/etc/xdg/rotaplan/settings.ini"},
     "/home/ann/.config/rotaplan/settings.ini",
     "/etc/xdg/rotaplan/settings.ini"},
    {"FirstExistingOfTheList",
     std::nullopt,
     "/home/ann",
     "/a:/b/:/c",
     {"/b/rotaplan/settings.ini", "/c/rotaplan/settings.ini"},
     "/home/ann/.config/rotaplan/settings.ini",
     "/b/rotaplan/settings.ini"},
    {"SetConfigDirsReplaceEtcXdg",
     std::nullopt,
     "/home/ann",
     "/site",
     {"/etc/xdg/rotaplan/settings.ini"},
     "/home/ann/.config/rotaplan/settings.ini",
     ""},
    {"RelativeAndEmptyEntriesIgnored",
     std::nullopt,
     "/home/ann",
     "site::/srv/cfg:",
     {"site/rotaplan/settings.ini", "/srv/cfg/rotaplan/settings.ini"},
     "/home/ann/.config/rotaplan/settings.ini",
     "/srv/cfg/rotaplan/settings.ini"},
    {"OnlyRelativeEntriesGiveNoDefault",
     std::nullopt,
     "/home/ann",
     "site",
     {"site/rotaplan/settings.ini", "/etc/xdg/rotaplan/settings.ini"},
     "/home/ann/.config/rotaplan/settings.ini",
     ""},
    {"RelativeConfigHomeIsIgnored",
     "cfg",
     "/home/ann",
     std::nullopt,
     {},
     "/home/ann/.config/rotaplan/settings.ini",
     ""},
    {"NoHomeKnownGivesNoFileOfTheUsers",
     std::nullopt,
     "",
     std::nullopt,
     {"/etc/xdg/rotaplan/settings.ini"},
     "",
     "/etc/xdg/rotaplan/settings.ini"},
};

TEST(SettingsLocation, APackagedProgramNeverUsesTheExecutablesFolder) {
    for (const PackagedCase& c : kPackagedCases) {
        SCOPED_TRACE(c.name);
        SettingsEnvironment environment{
            .executablePath = "/usr/bin/rotaplan",
            .configHome = c.configHome,
            .configDirs = c.configDirs,
            .home = c.home,
            .packaged = true,
            // As root: the executable's folder is writable and must still not be chosen.
            .canWriteFolder = [](const std::string&) { return true; },
            .isFile =
                [&](const std::string& file) {
                    // Only the listed paths exist.
                    return std::find(c.existing.begin(), c.existing.end(), file) !=
                           c.existing.end();
                }};
        SettingsFiles files = locateSettingsFiles(environment);
        EXPECT_EQ(files.own, c.own);
        EXPECT_EQ(files.shared, c.shared);
        // Unlike the unpackaged cases, this holds even when no shared file was found.
        EXPECT_TRUE(files.inConfigFolder());
    }
}

// --- Which file: reading, writing ---

class SettingsFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    // The shared file sits where the executable's folder would be and the own file under a config
    // folder, both inside the temporary folder.
    const std::string shared = dir.file("usr/bin/settings.ini");
    const std::string own = dir.file("home/.config/rotaplan/settings.ini");
    const SettingsFiles files{own, shared, OwnSettingsFile::InConfigFolder};

    // Only the shared file's folder is made, so the first write must create the own file's
    // folders.
    void SetUp() override { stdfs::create_directories(dir.file("usr/bin")); }
};

TEST_F(SettingsFilesTest, TheAdministratorsFileIsReadUntilTheUserHasOne) {
    // With neither file present, reading gives an empty folder.
    EXPECT_EQ(readRememberedFolder(files.fileToRead()), "");
    writeBytes(shared, "[SETTINGS]\npath=/srv/shared/cstrike\n");
    EXPECT_EQ(files.fileToRead(), shared);
    EXPECT_EQ(readRememberedFolder(files.fileToRead()), "/srv/shared/cstrike");

    // The write goes to the own file, which is read from then on; the shared file keeps its bytes.
    writeRememberedFolder(files, "/home/ann/cstrike");
    EXPECT_EQ(files.fileToRead(), own);
    EXPECT_EQ(readRememberedFolder(files.fileToRead()), "/home/ann/cstrike");
    EXPECT_EQ(readBytes(shared), "[SETTINGS]\npath=/srv/shared/cstrike\n");
}

// A directory at the own file's path does not count as the own file, so reading keeps to the
// shared one.
TEST_F(SettingsFilesTest, AFolderNamedLikeTheUsersFileDoesNotHideTheAdministrators) {
    writeBytes(shared, "[SETTINGS]\npath=/srv/shared/cstrike\n");
    stdfs::create_directories(own);
    EXPECT_EQ(files.fileToRead(), shared);
}

TEST_F(SettingsFilesTest, TheFirstWriteCreatesTheConfigFolder) {
    writeRememberedFolder(files, "/home/ann/cstrike");
    // Written lines end with NEW_BREAK, while the hand-written files in these tests use plain LF.
    EXPECT_EQ(readBytes(own), "[SETTINGS]" NEW_BREAK "path=/home/ann/cstrike" NEW_BREAK);
    EXPECT_FALSE(stdfs::exists(shared));
}

TEST_F(SettingsFilesTest, AConfigFolderThatCannotBeMadeIsNamedInTheFailure) {
    // A file where the home folder belongs makes creating the config folder fail, and the error
    // names the own file.
    writeBytes(dir.file("home"), "a file where the home folder should be");
    EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(files, "/home/ann/cstrike"); }),
              "Unable to write to " + own);
}

TEST_F(SettingsFilesTest, BesideTheExecutableNoFolderIsCreated) {
    // A SettingsFiles built from one path keeps its file beside the executable; a write there must
    // not create the missing folder and fails instead.
    const SettingsFiles beside(dir.file("gone/settings.ini"));
    EXPECT_EQ(beside.fileToRead(), beside.own);
    EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(beside, "/srv/cstrike"); }),
              "Unable to write to " + beside.own);
    EXPECT_FALSE(stdfs::exists(dir.file("gone")));
}

TEST_F(SettingsFilesTest, WithNoHomeKnownAChoiceFailsAndTheDefaultIsLeftAlone) {
    writeBytes(shared, "[SETTINGS]\npath=/srv/shared/cstrike\n");
    // An empty own path means no home is known: reading still uses the shared file, and a write
    // throws without touching it.
    const SettingsFiles noHome{"", shared, OwnSettingsFile::InConfigFolder};
    EXPECT_EQ(noHome.fileToRead(), shared);
    EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(noHome, "/home/ann/cstrike"); }),
              "Unable to write the settings: no home folder is known");
    EXPECT_EQ(readBytes(shared), "[SETTINGS]\npath=/srv/shared/cstrike\n");
}

TEST_F(SettingsFilesTest, TheFirstWriteOfAPackagedProgramCreatesTheConfigFolder) {
    // With no shared file, the first write still creates the own file's folders.
    const SettingsFiles packaged{own, "", OwnSettingsFile::InConfigFolder};
    writeRememberedFolder(packaged, "/home/ann/cstrike");
    EXPECT_EQ(readRememberedFolder(own), "/home/ann/cstrike");
}

TEST_F(SettingsFilesTest, StartUpReadsTheSharedFileAndAChoiceGoesToTheUsersOwn) {
    const std::string game = dir.copyExampleGameFolder();
    // This overload writes straight to the given file, here the shared one.
    writeRememberedFolder(shared, game);
    Session session{files};

    EXPECT_EQ(session.start(), StartupOutcome::ListsFilled);
    EXPECT_EQ(session.gamePath(), game);

    const std::string other = dir.file("other/cstrike");
    stdfs::create_directories(dir.file("other"));
    // The other folder is a full copy of the example game folder.
    stdfs::copy(game, other, stdfs::copy_options::recursive);
    session.applyChosenFolder(other);
    // Choosing a folder writes only the user's own file; the shared file still names the first
    // folder.
    EXPECT_EQ(readRememberedFolder(own), other);
    EXPECT_EQ(readRememberedFolder(shared), game);
    // After reloading, the session works in the chosen folder.
    EXPECT_EQ(session.reloadCycle(CycleReload::EmptyListFirst).outcome, CommandOutcome::Done);
    EXPECT_EQ(session.gamePath(), other);
}

} // namespace
} // namespace rotaplan
