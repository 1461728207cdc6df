#include "cli/HelpText.h"

#include "cli/Subcommands.h"

namespace rotaplan::cli {

std::string commandListText() {
    std::string text;
    for (const Subcommand& command : subcommands())
        text += "  " + std::string(command.name) + "  " + std::string(command.summary) + "\n";
    return text.empty() ? text : "\nCommands:\n" + text;
}

std::string settingsFileText(const SettingsFiles& settings) {
    if (settings.own.empty())
        return "The game folder cannot be remembered: no home folder is known.";
    return "The game folder is remembered in " + settings.own + ".";
}

} // namespace rotaplan::cli
