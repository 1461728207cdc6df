/*
 * Runs the built rotaplan-cli as a separate process once for each row of a table. Each run is
 * checked for its exit code and for whether stdout and stderr contain the expected part, or are
 * empty when that part is empty. The exit codes checked are 0 for version and help, 2 for
 * command-line mistakes, and 1 for a check that finds a warning.
 */
#include "tests/support/RunProgramPosix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rotaplan::testing::ProgramOutcome;
using rotaplan::testing::runProgram;

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    // A part of stdout; stdout must be empty when this is.
    std::string outPart;
    // A part of stderr; stderr must be empty when this is.
    std::string errPart;
};

const std::string kUsage =
    "Usage: rotaplan-cli [options] COMMAND [ARGUMENTS]\nTry 'rotaplan-cli --help' for more.\n";
// ROTAPLAN_CLI_EXECUTABLE is the path of the built program, given at compile time.
const std::string kExecutable = ROTAPLAN_CLI_EXECUTABLE;
// Built into a folder its builder can write, it keeps its settings there.
const std::string kSettingsFile =
    kExecutable.substr(0, kExecutable.rfind('/') + 1) + "settings.ini";

// An unknown command gets no usage lines, unlike a missing command or an unknown option;
// "--version" followed by anything is refused with exit code 2.
const Case kCases[] = {
    {"Version", {"--version"}, 0, "rotaplan-cli 1.0\n", ""},
    {"ShortVersion", {"-v"}, 0, "rotaplan-cli 1.0\n", ""},
    {"HelpListsTheCommands", {"--help"}, 0, "\nCommands:\n  check  Checks the rotation", ""},
    {"HelpNamesTheSettingsFile",
     {"-h"},
     0,
     "\nThe game folder is remembered in " + kSettingsFile + ".\n",
     ""},
    {"HelpShowsTheOptions", {"--help"}, 0, "  -v, --version  Show the version and exit.\n", ""},
    {"NoCommand", {}, 2, "", "rotaplan-cli: no command given\n" + kUsage},
    {"UnknownOption", {"--bogus"}, 2, "", "rotaplan-cli: unknown option '--bogus'\n" + kUsage},
    {"UnknownCommand", {"frobnicate"}, 2, "", "rotaplan-cli: unknown command 'frobnicate'\n"},
    {"ACommandNamedWithAnOptionsDashes", {"--check"}, 2, "", "unknown option '--check'"},
    {"AnythingAfterVersion", {"--version", "check"}, 2, "", "unexpected argument 'check'\n"},
    {"Check",
     {"check", "--unused", ROTAPLAN_EXAMPLES_DIR "/server/cstrike"},
     1,
     "/server/cstrike/mapcycle.txt:3: warning: 'ARENA2' names maps/ARENA2.BSP",
     ""},
    {"CheckWithWrongArguments", {"check", "--bogus"}, 2, "", "--bogus"},
};

TEST(CliCommandLine, AnswersWithTheRightTextAndExitCode) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ProgramOutcome outcome = runProgram(kExecutable, c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        // An empty expected part means the stream must be empty, not just that any text passes.
        if (c.outPart.empty())
            EXPECT_EQ(outcome.out, "");
        else
            EXPECT_NE(outcome.out.find(c.outPart), std::string::npos) << outcome.out;
        if (c.errPart.empty())
            EXPECT_EQ(outcome.err, "");
        else
            EXPECT_NE(outcome.err.find(c.errPart), std::string::npos) << outcome.err;
    }
}

} // namespace
