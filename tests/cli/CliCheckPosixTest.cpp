#include "tests/support/ProcessHelpers.h"
#include "tests/support/RunProgramPosix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rotaplan::testing::ProgramOutcome;
using rotaplan::testing::runProgram;
using rotaplan::testing::ScopedCurrentDir;

// `rotaplan-cli check` and the window program's `rotaplan check` are one command: the same
// output, errors and exit code, the settings file included (both lie in the build folder).
TEST(CliCheck, PrintsWhatRotaplanCheckPrints) {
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
        EXPECT_EQ(cli.out, window.out);
        EXPECT_EQ(cli.err, window.err);
        EXPECT_EQ(cli.exitCode, window.exitCode);
        EXPECT_NE(cli.out + cli.err, "");
    }
}

} // namespace
