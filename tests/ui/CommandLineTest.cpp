/*
 * Runs the built program as a separate process with each row's arguments and environment, and
 * checks its exit code, stdout and stderr. Every row starts from an environment with the display
 * variables unset. Display failures are therefore provoked on purpose, and the information
 * commands are shown to work without a display.
 */
#include "tests/support/ProcessHelpers.h"
#include "tests/support/RunProgramPosix.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using rotaplan::testing::ProgramOutcome;
using rotaplan::testing::runProgram;
using rotaplan::testing::ScopedEnv;

using Environment = std::vector<std::pair<const char*, std::optional<std::string>>>;

// Nothing of a display unless a row sets it.
const Environment kNoDisplay = {{"DISPLAY", std::nullopt},
                                {"WAYLAND_DISPLAY", std::nullopt},
                                {"QT_QPA_PLATFORM", std::nullopt},
                                {"XDG_SESSION_TYPE", std::nullopt}};

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    int exitCode;
    // The whole stdout, or a part of it when `outIsPart`.
    std::string out;
    bool outIsPart;
    // A part of stderr; stderr must be empty when this is.
    std::string errPart;
};

const std::string kUsage = "Usage: rotaplan [options] | COMMAND\nTry 'rotaplan --help' for more.\n";

// Exit code 0 is for information, 2 for usage errors with the usage text on stderr, and 1 when no
// display can be opened. Rows with no arguments start the window and so reach the display check.
const Case kCases[] = {
    {"VersionWithoutADisplay", {"--version"}, {}, 0, "rotaplan 1.0\n", false, ""},
    {"ShortVersion", {"-v"}, {}, 0, "rotaplan 1.0\n", false, ""},
    {"HelpWithoutADisplay",
     {"--help"},
     {},
     0,
     "  -v, --version  Show the version and exit.\n",
     true,
     ""},
    {"HelpNamesTheSettingsFile", {"-h"}, {}, 0, "The game folder is remembered in ", true, ""},
    {"HelpListsTheCheck", {"--help"}, {}, 0, "Commands:\n  check  Checks the rotation", true, ""},
    {"UnknownOption",
     {"--bogus"},
     {},
     2,
     "",
     false,
     "rotaplan: Unknown option 'bogus'.\n" + kUsage},
    {"UnknownOptionAmongKnownOnes", {"--version", "-x"}, {}, 2, "", false, "Unknown option 'x'."},
    {"UnknownCommand", {"frobnicate"}, {}, 2, "", false, "unknown command 'frobnicate'\n" + kUsage},
    {"QtOptionWithoutItsValue", {"-platform"}, {}, 2, "", false, "Missing value after '-platform'"},
    {"NoDisplayAtAll",
     {},
     {},
     1,
     "",
     false,
     "rotaplan: cannot open the display (DISPLAY unset, WAYLAND_DISPLAY unset)\n"},
    {"ADisplayNobodyServes",
     {},
     {{"DISPLAY", ":97"}, {"QT_QPA_PLATFORM", "xcb"}},
     1,
     "",
     false,
     "rotaplan: cannot open the display (DISPLAY=:97, WAYLAND_DISPLAY unset, "
     "QT_QPA_PLATFORM=xcb)\n"},
    {"APlatformQtDoesNotHave",
     {},
     {{"QT_QPA_PLATFORM", "no-such-platform"}},
     1,
     "",
     false,
     "QT_QPA_PLATFORM=no-such-platform)\n"},
    {"ANonsenseWaylandDisplay",
     {},
     {{"WAYLAND_DISPLAY", "wayland-97"}, {"QT_QPA_PLATFORM", "wayland"}},
     1,
     "",
     false,
     "WAYLAND_DISPLAY=wayland-97"},
};

TEST(CommandLine, AnswersWithTheRightTextAndExitCode) {
    for (const Case& c : kCases) {
        // All rows run inside one test, so the trace names the row that failed.
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ScopedEnv>> environment;
        // The unset values are pushed before the row's own values, so a row's DISPLAY or
        // QT_QPA_PLATFORM overrides them.
        for (const auto& [name, value] : kNoDisplay)
            environment.push_back(std::make_unique<ScopedEnv>(name, value));
        for (const auto& [name, value] : c.environment)
            environment.push_back(std::make_unique<ScopedEnv>(name, value));

        const ProgramOutcome outcome = runProgram(ROTAPLAN_EXECUTABLE, c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        if (c.outIsPart)
            EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out;
        else
            EXPECT_EQ(outcome.out, c.out);
        // An empty errPart demands a silent stderr, so a stray warning fails rows such as
        // VersionWithoutADisplay.
        if (c.errPart.empty())
            EXPECT_EQ(outcome.err, "");
        else
            EXPECT_NE(outcome.err.find(c.errPart), std::string::npos) << outcome.err;
        // Every display failure must be one line that starts with the shared prefix. rfind at
        // position 0 tests the start, and the first newline must be the last character, as in
        // "...WAYLAND_DISPLAY unset)\n".
        if (c.exitCode == 1) {
            EXPECT_EQ(outcome.err.rfind("rotaplan: cannot open the display (", 0), 0u)
                << outcome.err;
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1)
                << "one line: " << outcome.err;
        }
    }
}

} // namespace
