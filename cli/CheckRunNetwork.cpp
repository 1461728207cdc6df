#include "CheckRun.h"

#include "NetworkFolderOpener.h"
#include "TerminalPrompter.h"

#include <filesystem>
#include <iostream>

namespace rotaplan::cli {

int runCheck(const std::vector<std::string>& arguments, const SettingsFiles& settings) {
    remote::TerminalPrompter prompter;
    // Beside the user's settings; nothing is remembered where the user has no settings folder.
    const std::string knownCertificates =
        settings.own.empty()
            ? std::string()
            : (std::filesystem::path(settings.own).parent_path() / "known_certificates").string();
    return remote::runNetworkCheckCommand(arguments, settings.fileToRead(), knownCertificates,
                                          std::cout, std::cerr, prompter);
}

} // namespace rotaplan::cli
