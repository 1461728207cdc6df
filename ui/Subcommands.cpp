/*
 * Lists the commands that run in the terminal and finds one by the first argument; a match gives
 * the command's run function.
 */
#include "Subcommands.h"

#include "CheckCommand.h"
#include "SettingsLocation.h"

#include <iostream>
#include <vector>

namespace rotaplan::ui {

namespace {

int runCheck(int argc, char** argv) {
    const SettingsFiles settings = locateSettingsFiles(currentSettingsEnvironment());
    // Passes the check the arguments from the command's name on, together with the settings file
    // it should read.
    return runCheckCommand({argv + 1, argv + argc}, settings.fileToRead(), std::cout, std::cerr);
}

} // namespace

std::span<const Subcommand> subcommands() {
    static const std::vector<Subcommand> all{
        {"check", "Checks the rotation against the maps folder, in the terminal", runCheck},
    };
    return all;
}

const Subcommand* findSubcommand(int argc, char** argv) {
    // With no argument after the program name, there is nothing to match.
    if (argc < 2)
        return nullptr;
    for (const Subcommand& command : subcommands())
        if (command.name == argv[1])
            return &command;
    return nullptr;
}

} // namespace rotaplan::ui
