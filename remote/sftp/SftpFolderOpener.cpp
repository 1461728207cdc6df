#include "SftpFolderOpener.h"

#include "AddressFolderOpener.h"
#include "CheckCommand.h"
#include "PlatformError.h"
#include "RemoteAddress.h"
#include "SftpGameFolder.h"

#include <algorithm>
#include <ostream>

namespace rotaplan::sftp {

namespace {

constexpr const char* kAcceptNewHostKey = "--accept-new-host-key";

constexpr const char* kOptionsHelp =
    "\n"
    "GAME_FOLDER may be sftp://[USER@]HOST[:PORT]/PATH/cstrike; HOST, its port, user and keys\n"
    "follow ~/.ssh/config, and the host key is checked against ~/.ssh/known_hosts.\n"
    "  --accept-new-host-key  trust a host whose key is not yet known and record the key;\n"
    "                         a changed key is refused all the same\n";

} // namespace

std::unique_ptr<GameFolder> SftpFolderOpener::open(const std::string& address) const {
    std::optional<RemoteAddress> remote = parseRemoteAddress(address);
    if (!remote || remote->scheme != "sftp")
        throw PlatformError("\"" + address + "\" is not an sftp:// address");
    return std::make_unique<SftpGameFolder>(address, std::move(*remote), prompter_, options_);
}

std::unique_ptr<GameFolderOpener> networkFolderOpener(Prompter& prompter, SftpOptions options) {
    auto opener = std::make_unique<AddressFolderOpener>();
    opener->add("sftp", std::make_unique<SftpFolderOpener>(prompter, std::move(options)));
    return opener;
}

SftpOptions takeSftpOptions(std::vector<std::string>& args) {
    SftpOptions options;
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    const auto kept = std::remove(args.begin(), optionsEnd, kAcceptNewHostKey);
    options.acceptNewHostKey = kept != optionsEnd;
    args.erase(kept, optionsEnd);
    options.unknownHostAdvice = "If the fingerprint is the server's, run again with " +
                                std::string(kAcceptNewHostKey) + " to trust it.";
    return options;
}

int runNetworkCheckCommand(std::vector<std::string> args, const std::string& settingsPath,
                           std::ostream& out, std::ostream& err, Prompter& prompter) {
    SftpOptions options = takeSftpOptions(args);
    const std::unique_ptr<GameFolderOpener> opener =
        networkFolderOpener(prompter, std::move(options));
    const int status = runCheckCommand(args, settingsPath, out, err, *opener);
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), optionsEnd, "--help") != optionsEnd ||
        std::find(args.begin(), optionsEnd, "-h") != optionsEnd)
        out << kOptionsHelp;
    return status;
}

} // namespace rotaplan::sftp
