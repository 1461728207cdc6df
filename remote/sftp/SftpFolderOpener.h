#pragma once

#include "GameFolder.h"
#include "Prompter.h"
#include "SftpOptions.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan::sftp {

// Opens sftp:// addresses.
class SftpFolderOpener : public GameFolderOpener {
public:
    SftpFolderOpener(Prompter& prompter, SftpOptions options)
        : prompter_(prompter), options_(std::move(options)) {}

    std::unique_ptr<GameFolder> open(const std::string& address) const override;

private:
    Prompter& prompter_;
    SftpOptions options_;
};

// Opens sftp:// addresses over SFTP and everything else as a local folder.
std::unique_ptr<GameFolderOpener> networkFolderOpener(Prompter& prompter, SftpOptions options = {});

// The command line's option for remote folders, "--accept-new-host-key", taken out of the
// arguments before "--" into the options it stands for.
SftpOptions takeSftpOptions(std::vector<std::string>& args);

// `rotaplan check` with remote folders: the options above, a terminal to ask for passwords on,
// then runCheckCommand. Its help tells of the option.
int runNetworkCheckCommand(std::vector<std::string> args, const std::string& settingsPath,
                           std::ostream& out, std::ostream& err, Prompter& prompter);

} // namespace rotaplan::sftp
