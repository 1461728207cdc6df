#pragma once

#include "core/settings/SettingsLocation.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan::cli {

// A command that runs in the terminal: `rotaplan NAME ARGS...` and `rotaplan-cli NAME ARGS...`.
struct Subcommand {
    std::string_view name;
    // One line for --help.
    std::string_view summary;
    // Gets the arguments after the command's name and gives the exit code.
    int (*run)(const std::vector<std::string>& arguments, const SettingsFiles& settings);
};

// Every subcommand, in the order --help lists them.
std::span<const Subcommand> subcommands();

// The subcommand of that name, or null.
const Subcommand* findSubcommand(std::string_view name);

// When the first argument names a subcommand, runs it with the rest and gives its exit code.
std::optional<int> runSubcommand(int argc, char** argv, const SettingsFiles& settings);

} // namespace rotaplan::cli
