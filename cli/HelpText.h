#pragma once

#include "core/settings/SettingsLocation.h"

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace rotaplan::cli {

// The parts of --help that the window program and rotaplan-cli share.

// "\nCommands:\n" and a line per subcommand; empty when there is none.
std::string commandListText();

// The sentence that names the settings file in use.
std::string settingsFileText(const SettingsFiles& settings);

// A subcommand's --help: "Usage: " with its name and synopsis, its description, its options and
// those of its option groups after each group's description, its footer.
std::string subcommandHelpText(const std::string& shownName, std::string_view synopsis,
                               const CLI::App& command);

// "  NAMES  DESCRIPTION" for each option of the command, the descriptions in one column;
// without positional arguments, which the text around tells of.
std::string optionLines(const CLI::App& command);

} // namespace rotaplan::cli
