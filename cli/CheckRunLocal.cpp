/*
 * Runs `check` on local folders, with the settings file to read and the standard output and error
 * streams.
 */
#include "cli/CheckRun.h"

#include "core/check/CheckCommand.h"

#include <iostream>

namespace rotaplan::cli {

int runCheck(const std::vector<std::string>& arguments, const SettingsFiles& settings) {
    return runCheckCommand(arguments, settings.fileToRead(), std::cout, std::cerr);
}

} // namespace rotaplan::cli
