#pragma once

#include "core/folders/LocalGameFolder.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace rotaplan {

// `rotaplan check [--unused] [--fix] [GAME_FOLDER]`: the arguments after "check". Checks the
// folder's rotation against its maps folder and prints one line per finding; without a folder,
// the one remembered in the settings file. Gives the exit status: 0 when nothing is above a
// note, 1 with a warning or an error, 2 when the folder or the file cannot be read or written,
// or the arguments make no sense.
int runCheckCommand(const std::vector<std::string>& args, const std::string& settingsPath,
                    std::ostream& out, std::ostream& err,
                    const GameFolderOpener& folders = LocalFolderOpener::instance());

} // namespace rotaplan
