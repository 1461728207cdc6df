#pragma once

#include "core/settings/SettingsLocation.h"

#include <iosfwd>

namespace rotaplan::cli {

// rotaplan-cli's arguments: --help and --version answered on `out` (exit code 0), a subcommand
// run, anything else a short usage on `err` (exit code 2).
int runCliCommandLine(int argc, char** argv, const SettingsFiles& settings, std::ostream& out,
                      std::ostream& err);

} // namespace rotaplan::cli
