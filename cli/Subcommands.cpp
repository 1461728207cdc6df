#include "cli/Subcommands.h"

#include "cli/CheckRun.h"

namespace rotaplan::cli {

std::span<const Subcommand> subcommands() {
    static const std::vector<Subcommand> all{
        {"check", "Checks the rotation against the maps folder, in the terminal", runCheck},
    };
    return all;
}

const Subcommand* findSubcommand(std::string_view name) {
    for (const Subcommand& command : subcommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

std::optional<int> runSubcommand(int argc, char** argv, const SettingsFiles& settings) {
    const Subcommand* command = argc < 2 ? nullptr : findSubcommand(argv[1]);
    if (!command)
        return std::nullopt;
    return command->run({argv + 2, argv + argc}, settings);
}

} // namespace rotaplan::cli
