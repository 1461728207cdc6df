#pragma once

#include "cli/Context.h"

#include <string>
#include <vector>

namespace rotaplan::cli {

// The arguments after the program's name: --help and --version answered on `out` (exit status
// 0), a subcommand run, anything else a usage error on `err` that names the program, or the
// program and the subcommand, "rotaplan-cli check: ..." (exit status 2).
int runCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                   Context& context);

} // namespace rotaplan::cli
