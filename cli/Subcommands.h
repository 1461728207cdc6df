#pragma once

#include "cli/Subcommand.h"

#include <memory>
#include <span>
#include <string_view>

namespace rotaplan::cli {

// A row of the table of subcommands.
struct SubcommandRow {
    std::string_view name;
    // One line for the list of commands in --help.
    std::string_view summary;
    std::unique_ptr<Subcommand> (*make)();
};

// Every subcommand, in the order --help lists them.
std::span<const SubcommandRow> subcommands();

// The subcommand of that name, or null.
const SubcommandRow* findSubcommand(std::string_view name);

} // namespace rotaplan::cli
