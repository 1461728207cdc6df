#include "CheckRun.h"

#include "SftpFolderOpener.h"
#include "TerminalPrompter.h"

#include <iostream>

namespace rotaplan::cli {

int runCheck(const std::vector<std::string>& arguments, const SettingsFiles& settings) {
    sftp::TerminalPrompter prompter;
    return sftp::runNetworkCheckCommand(arguments, settings.fileToRead(), std::cout, std::cerr,
                                        prompter);
}

} // namespace rotaplan::cli
