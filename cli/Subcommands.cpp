/*
 * Holds the table of subcommands, each with a factory that builds a fresh command object, and
 * finds a row by name. The table's order is the order --help lists them in.
 */
#include "cli/Subcommands.h"

#include "cli/CheckSubcommand.h"
#include "cli/InfoSubcommand.h"
#include "cli/ResSubcommand.h"

namespace rotaplan::cli {

namespace {

// The row stores a plain function pointer, so each command class gets its own instantiation of
// this template.
template <class Command> std::unique_ptr<Subcommand> make() { return std::make_unique<Command>(); }

const SubcommandRow kSubcommands[] = {
    {"check", "Checks the rotation against the maps folder, in the terminal",
     make<CheckSubcommand>},
    {"info", "Tells the facts of maps and draws their plan, in the terminal", make<InfoSubcommand>},
    {"res", "Lists or writes what players must download for each map", make<ResSubcommand>},
};

} // namespace

std::span<const SubcommandRow> subcommands() { return kSubcommands; }

// A linear scan that compares whole names: a prefix such as "ch" matches nothing and gives null.
const SubcommandRow* findSubcommand(std::string_view name) {
    for (const SubcommandRow& row : subcommands())
        if (row.name == name)
            return &row;
    return nullptr;
}

} // namespace rotaplan::cli
