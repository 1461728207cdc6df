#pragma once

#include "core/settings/SettingsLocation.h"

#include <string>

namespace rotaplan::cli {

// The parts of --help that the window program and rotaplan-cli share.

// "\nCommands:\n" and a line per subcommand; empty when there is none.
std::string commandListText();

// The sentence that names the settings file in use.
std::string settingsFileText(const SettingsFiles& settings);

} // namespace rotaplan::cli
