#pragma once

#include "core/settings/SettingsLocation.h"

#include <string>
#include <vector>

namespace rotaplan::cli {

// `check` with the arguments after its name, on the game folders this build can reach: local
// ones always, remote ones where the build has their protocols.
int runCheck(const std::vector<std::string>& arguments, const SettingsFiles& settings);

} // namespace rotaplan::cli
