#pragma once

#include "core/settings/SettingsLocation.h"

#include <iosfwd>

namespace rotaplan::cli {

class FolderAccess;

// What a subcommand runs with: where it prints, the settings files, the game folders it can
// reach.
struct Context {
    std::ostream& out;
    std::ostream& err;
    const SettingsFiles& settings;
    FolderAccess& folders;
};

} // namespace rotaplan::cli
