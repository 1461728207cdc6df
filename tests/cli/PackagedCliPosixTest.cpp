/*
 * Runs the packaged command-line program as a child process, with HOME, XDG_CONFIG_HOME and
 * XDG_CONFIG_DIRS all pointed into one temporary folder. It checks where the program looks for
 * settings.ini. The help text names the user's config folder. A site file under XDG_CONFIG_DIRS is
 * used while the user has none, and the user's own file takes over once written. No settings.ini
 * is ever created beside the executable.
 */
#include "core/settings/Settings.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/RunProgramPosix.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using rotaplan::testing::ProgramOutcome;
using rotaplan::testing::runProgram;
using rotaplan::testing::ScopedEnv;
using rotaplan::testing::TempDir;

// Path of the program under test, taken from a build macro.
const std::string kExecutable = ROTAPLAN_PACKAGED_CLI_EXECUTABLE;

// The build folder is writable (by root, by its builder): the packaged program keeps away
// from it anyway.
class PackagedCli : public ::testing::Test {
protected:
    TempDir dir;
    const std::string game = dir.copyExampleGameFolder();
    const std::string configHome = dir.file("home/.config");
    const std::string site = dir.file("site");
    ScopedEnv home{"HOME", dir.file("home")};
    ScopedEnv configHomeVariable{"XDG_CONFIG_HOME", configHome};
    // The first folder in this list does not exist, so the lookup has to move on to site to find
    // the administrator's file.
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", dir.file("none") + ":" + site};
    // Everything up to and including the last slash of the executable path, plus settings.ini. For
    // example, /b/bin/rotaplan-cli gives /b/bin/settings.ini.
    const std::string besideExecutable =
        kExecutable.substr(0, kExecutable.rfind('/') + 1) + "settings.ini";
};

TEST_F(PackagedCli, HelpNamesTheUsersConfigFolder) {
    const ProgramOutcome outcome = runProgram(kExecutable, {"--help"});
    EXPECT_NE(outcome.out.find("remembered in " + configHome + "/rotaplan/settings.ini.\n"),
              std::string::npos)
        << outcome.out;
}

TEST_F(PackagedCli, ReadsTheAdministratorsDefaultNotAFileBesideItself) {
    std::filesystem::create_directories(site + "/rotaplan");
    rotaplan::writeRememberedFolder(site + "/rotaplan/settings.ini", game);
    ASSERT_FALSE(std::filesystem::exists(besideExecutable));
    const ProgramOutcome fromDefault = runProgram(kExecutable, {"check"});
    EXPECT_EQ(fromDefault.exitCode, 1) << fromDefault.err;
    EXPECT_NE(fromDefault.out.find(game + "/mapcycle.txt:3: warning:"), std::string::npos)
        << fromDefault.out;

    // The user's own file, once there, wins.
    std::filesystem::create_directories(configHome + "/rotaplan");
    // The user's file names a folder that does not exist. This makes it easy to tell which
    // settings file the second run used.
    rotaplan::writeRememberedFolder(configHome + "/rotaplan/settings.ini", dir.file("gone"));
    const ProgramOutcome fromOwn = runProgram(kExecutable, {"check"});
    // Exit code 2 with the missing folder named in stderr shows the user's file won over the site
    // file.
    EXPECT_EQ(fromOwn.exitCode, 2);
    EXPECT_NE(fromOwn.err.find(dir.file("gone")), std::string::npos) << fromOwn.err;
    EXPECT_FALSE(std::filesystem::exists(besideExecutable));
}

} // namespace
