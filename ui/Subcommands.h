#pragma once

#include <span>
#include <string_view>

namespace rotaplan::ui {

// A command that runs in the terminal instead of opening the windows: `rotaplan NAME ARGS...`.
struct Subcommand {
    std::string_view name;
    // One line for --help.
    std::string_view summary;
    // Gets the arguments from the command's name on and gives the exit code.
    int (*run)(int argc, char** argv);
};

// Every subcommand, in the order --help lists them.
std::span<const Subcommand> subcommands();

// The subcommand named by the first argument, or null.
const Subcommand* findSubcommand(int argc, char** argv);

} // namespace rotaplan::ui
