#pragma once

#include "cli/FolderAccess.h"
#include "core/settings/SettingsLocation.h"

#include <memory>

namespace rotaplan::cli {

// The game folders this build reaches from the terminal: local ones always, remote ones where
// the build has their protocols, asking on the terminal for passwords and remembering the
// certificates the user trusts beside the settings.
std::unique_ptr<FolderAccess> terminalFolderAccess(const SettingsFiles& settings);

} // namespace rotaplan::cli
