#pragma once

#include "core/folders/GameFolder.h"

namespace CLI {
class App;
}

namespace rotaplan::cli {

// The game folders a subcommand can open, and the options that say how; for one run of the
// command line.
class FolderAccess {
public:
    virtual ~FolderAccess() = default;
    // Adds the options to a subcommand that opens game folders.
    virtual void addOptions(CLI::App& command) = 0;
    // Opens game folders as the parsed options say.
    virtual const GameFolderOpener& opener() = 0;
};

} // namespace rotaplan::cli
