#include "Subcommands.h"

#include <vector>

namespace rotaplan::ui {

std::span<const Subcommand> subcommands() {
    static const std::vector<Subcommand> all{};
    return all;
}

const Subcommand* findSubcommand(int argc, char** argv) {
    if (argc < 2)
        return nullptr;
    for (const Subcommand& command : subcommands())
        if (command.name == argv[1])
            return &command;
    return nullptr;
}

} // namespace rotaplan::ui
