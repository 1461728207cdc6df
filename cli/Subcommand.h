#pragma once

#include "cli/Context.h"

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace rotaplan::cli {

// A command that runs in the terminal, `rotaplan-cli NAME ARGUMENTS...` or `rotaplan NAME
// ARGUMENTS...`; one object per run, whose options the parser fills in.
class Subcommand {
public:
    virtual ~Subcommand() = default;
    // What --help shows after "Usage: PROGRAM NAME".
    virtual std::string_view synopsis() const = 0;
    // Gives the command its description, options, arguments and footer for the parser and
    // --help. Where it opens game folders, `folders` adds their options.
    virtual void define(CLI::App& command, FolderAccess& folders) = 0;
    // Runs once the arguments are parsed and gives the exit status; `shownName` is the command
    // as its messages name it, "rotaplan-cli check". Throws UsageError for arguments that make
    // no sense together.
    virtual int execute(const std::string& shownName, Context& context) = 0;
};

} // namespace rotaplan::cli
