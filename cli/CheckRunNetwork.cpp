/*
 * Runs `check` through the remote-capable command, which also gets the known certificates from the
 * settings and a terminal prompter that lives for this one call.
 */
#include "cli/CheckRun.h"

#include "remote/NetworkFolderOpener.h"
#include "remote/common/TerminalPrompter.h"

#include <iostream>

namespace rotaplan::cli {

int runCheck(const std::vector<std::string>& arguments, const SettingsFiles& settings) {
    remote::TerminalPrompter prompter;
    return remote::runNetworkCheckCommand(arguments, settings.fileToRead(),
                                          settings.knownCertificates(), std::cout, std::cerr,
                                          prompter);
}

} // namespace rotaplan::cli
