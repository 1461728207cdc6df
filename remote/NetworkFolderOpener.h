#pragma once

#include "core/folders/GameFolder.h"
#include "core/folders/Prompter.h"
#include "remote/ftp/FtpOptions.h"
#include "remote/sftp/SftpOptions.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan::remote {

// How each kind of remote game folder is reached.
struct NetworkOptions {
    sftp::SftpOptions sftp;
    ftp::FtpOptions ftp;
};

// Opens the addresses of every network protocol this build has (sftp://, ftp://, ftps://) and
// everything else as a local folder.
std::unique_ptr<GameFolderOpener> networkFolderOpener(Prompter& prompter,
                                                      NetworkOptions options = {});

// The command line's options for remote folders, "--accept-new-host-key" and
// "--accept-new-certificate", taken out of the arguments before "--" into the options they
// stand for.
NetworkOptions takeNetworkOptions(std::vector<std::string>& args);

// `rotaplan check` with remote folders: the options above, a terminal to ask for passwords on,
// then runCheckCommand. Certificates the user accepts are remembered in `knownCertificates`.
// Its help tells of the options.
int runNetworkCheckCommand(std::vector<std::string> args, const std::string& settingsPath,
                           const std::string& knownCertificates, std::ostream& out,
                           std::ostream& err, Prompter& prompter);

} // namespace rotaplan::remote
