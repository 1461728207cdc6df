#include "tests/support/ProcessHelpers.h"
#include "tests/support/RunProgramPosix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rotaplan::testing::ProgramOutcome;
using rotaplan::testing::runProgram;
using rotaplan::testing::ScopedCurrentDir;

// What rotaplan-cli printed, with the window program's name for its own.
std::string asWindowProgram(std::string text) {
    const std::string cli = "rotaplan-cli check";
    for (std::size_t at = 0; (at = text.find(cli, at)) != std::string::npos;)
        text.replace(at, cli.size(), "rotaplan check");
    return text;
}

// `rotaplan-cli check` and the window program's `rotaplan check` are one command: the same
// output, errors and exit code, the settings file included (both lie in the build folder), but
// for the name each gives itself.
TEST(CliCheck, PrintsWhatRotaplanCheckPrintsUnderItsOwnName) {
    const std::vector<std::vector<std::string>> rows = {
        {"check", "examples/server/cstrike"},
        {"check", "--unused", "examples/server/cstrike"},
        {"check", "--help"},
        {"check", "--bogus"},
        {"check", "no/such/cstrike"},
        {"check"},
    };
    ScopedCurrentDir source(ROTAPLAN_SOURCE_DIR);
    for (const auto& arguments : rows) {
        SCOPED_TRACE(arguments.back());
        const ProgramOutcome cli = runProgram(ROTAPLAN_CLI_EXECUTABLE, arguments);
        const ProgramOutcome window = runProgram(ROTAPLAN_EXECUTABLE, arguments);
        EXPECT_EQ(asWindowProgram(cli.out), window.out);
        EXPECT_EQ(asWindowProgram(cli.err), window.err);
        EXPECT_EQ(cli.exitCode, window.exitCode);
        EXPECT_NE(cli.out + cli.err, "");
    }
}

TEST(CliCheck, EachProgramNamesItselfInHelpAndErrors) {
    for (const std::string program : {ROTAPLAN_CLI_EXECUTABLE, ROTAPLAN_EXECUTABLE}) {
        const std::string name = program.substr(program.rfind('/') + 1);
        SCOPED_TRACE(name);
        const ProgramOutcome help = runProgram(program, {"check", "--help"});
        EXPECT_TRUE(help.out.starts_with("Usage: " + name + " check [--unused]")) << help.out;
        const ProgramOutcome wrong = runProgram(program, {"check", "--bogus"});
        EXPECT_EQ(wrong.err,
                  name + " check: unknown option '--bogus'\nTry '" + name + " check --help'.\n");
        EXPECT_EQ(wrong.exitCode, 2);
    }
}

} // namespace
