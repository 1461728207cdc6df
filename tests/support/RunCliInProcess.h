#pragma once

// Runs the terminal's command line in this process, on folders the test chooses.

#include "cli/CommandLine.h"
#include "cli/FolderAccess.h"
#include "tests/support/RunProgramPosix.h"

#include <sstream>
#include <string>
#include <vector>

namespace rotaplan::testing {

inline ProgramOutcome runCli(const std::vector<std::string>& arguments, cli::FolderAccess& folders,
                             const SettingsFiles& settings = {},
                             const std::string& program = "rotaplan-cli") {
    std::ostringstream out, err;
    cli::Context context{out, err, settings, folders};
    const int exitCode = cli::runCommandLine(program, arguments, context);
    return {exitCode, out.str(), err.str()};
}

} // namespace rotaplan::testing
