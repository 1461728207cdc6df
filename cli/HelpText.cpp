/*
 * Builds the --help texts from CLI11 parsers and the subcommand table. It gives a command list,
 * the sentence about the settings file, option rows with their descriptions lined up, and a whole
 * subcommand help. That help appends the rows of each option group after the group's description.
 */
#include "cli/HelpText.h"

#include "cli/Subcommands.h"

#include <CLI/App.hpp>

#include <algorithm>
#include <vector>

namespace rotaplan::cli {

namespace {

// Example: short name 'h' and long name 'help' give "-h, --help"; short names always come first.
std::string namesOf(const CLI::Option& option) {
    std::string names;
    for (const std::string& name : option.get_snames())
        names += (names.empty() ? "-" : ", -") + name;
    for (const std::string& name : option.get_lnames())
        names += (names.empty() ? "--" : ", --") + name;
    return names;
}

} // namespace

std::string commandListText() {
    std::string text;
    for (const SubcommandRow& command : subcommands())
        text += "  " + std::string(command.name) + "  " + std::string(command.summary) + "\n";
    // An empty table gives no "Commands:" heading either.
    return text.empty() ? text : "\nCommands:\n" + text;
}

std::string settingsFileText(const SettingsFiles& settings) {
    // An empty own path means there is no place to remember the folder, which the help then says.
    if (settings.own.empty())
        return "The game folder cannot be remembered: no home folder is known.";
    return "The game folder is remembered in " + settings.own + ".";
}

std::string optionLines(const CLI::App& command) {
    // An option group takes over its command's help flag; the command lists it.
    const bool group = command.get_name().empty();
    std::vector<std::pair<std::string, std::string>> rows;
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_positional() || (group && option == command.get_help_ptr()))
            continue;
        rows.emplace_back(namesOf(*option), option->get_description());
    }
    // Example: with "--unused" (8 characters) the longest names, width is 8; every description
    // starts at column 12, and indent, 12 spaces, puts each continuation line of a description
    // under its first line.
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    std::string text;
    const std::string indent(width + 4, ' ');
    for (const auto& [names, description] : rows) {
        text += "  " + names + std::string(width - names.size() + 2, ' ');
        for (const char c : description)
            text += c == '\n' ? "\n" + indent : std::string(1, c);
        text += '\n';
    }
    return text;
}

std::string subcommandHelpText(const std::string& shownName, std::string_view synopsis,
                               const CLI::App& command) {
    std::string text = "Usage: " + shownName + " " + std::string(synopsis) + "\n\n" +
                       command.get_description() + "\n\n" + optionLines(command);
    // Nameless child parsers are taken as option groups; each adds a blank line, its description
    // and its own option rows.
    for (const CLI::App* group : command.get_subcommands(
             [](const CLI::App* subcommand) { return subcommand->get_name().empty(); }))
        text += "\n" + group->get_description() + "\n" + optionLines(*group);
    return text + "\n" + command.get_footer() + "\n";
}

} // namespace rotaplan::cli
