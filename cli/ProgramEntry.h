#pragma once

#include "core/settings/SettingsLocation.h"

#include <optional>

namespace rotaplan::cli {

// rotaplan-cli's whole command line, run on the terminal; gives the exit status.
int runCliProgram(int argc, char** argv, const SettingsFiles& settings);

// `rotaplan NAME ARGUMENTS...`: when the first argument names a subcommand, runs it on the
// terminal and gives its exit status; nothing otherwise.
std::optional<int> runSubcommand(int argc, char** argv, const SettingsFiles& settings);

} // namespace rotaplan::cli
