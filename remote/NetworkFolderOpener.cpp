#include "remote/NetworkFolderOpener.h"

#include "core/check/CheckCommand.h"
#include "core/folders/AddressFolderOpener.h"
#if ROTAPLAN_HAS_FTP
#include "remote/ftp/FtpFolderOpener.h"
#endif
#if ROTAPLAN_HAS_SFTP
#include "remote/sftp/SftpFolderOpener.h"
#endif

#include <algorithm>
#include <ostream>

namespace rotaplan::remote {

namespace {

constexpr const char* kAcceptNewHostKey = "--accept-new-host-key";
constexpr const char* kAcceptNewCertificate = "--accept-new-certificate";

constexpr const char* kOptionsHelp =
    "\n"
    "GAME_FOLDER may be sftp://[USER@]HOST[:PORT]/PATH/cstrike; HOST, its port, user and keys\n"
    "follow ~/.ssh/config, and the host key is checked against ~/.ssh/known_hosts.\n"
    "It may be ftp://[USER@]HOST[:PORT]/PATH/cstrike, which uses TLS when the server offers it\n"
    "and says when it does not, or ftps://..., which requires TLS (port 990: implicit TLS).\n"
    "FTP logins follow ~/.netrc.\n"
    "  --accept-new-host-key     trust a host whose key is not yet known and record the key;\n"
    "                            a changed key is refused all the same\n"
    "  --accept-new-certificate  trust a TLS certificate the system does not and remember it\n"
    "                            for its host and port; a changed one is refused all the same\n";

bool taken(std::vector<std::string>& args, const char* option) {
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    const auto kept = std::remove(args.begin(), optionsEnd, option);
    const bool found = kept != optionsEnd;
    args.erase(kept, optionsEnd);
    return found;
}

} // namespace

std::unique_ptr<GameFolderOpener> networkFolderOpener(Prompter& prompter, NetworkOptions options) {
    auto opener = std::make_unique<AddressFolderOpener>();
#if ROTAPLAN_HAS_SFTP
    opener->add("sftp", std::make_unique<sftp::SftpFolderOpener>(prompter, options.sftp));
#endif
#if ROTAPLAN_HAS_FTP
    opener->add("ftp", std::make_unique<ftp::FtpFolderOpener>(prompter, options.ftp));
    opener->add("ftps", std::make_unique<ftp::FtpFolderOpener>(prompter, options.ftp));
#endif
    return opener;
}

NetworkOptions takeNetworkOptions(std::vector<std::string>& args) {
    NetworkOptions options;
    options.sftp.acceptNewHostKey = taken(args, kAcceptNewHostKey);
    options.sftp.unknownHostAdvice = "If the fingerprint is the server's, run again with " +
                                     std::string(kAcceptNewHostKey) + " to trust it.";
    options.ftp.acceptNewCertificate = taken(args, kAcceptNewCertificate);
    options.ftp.untrustedCertificateAdvice = "If the fingerprint is the server's, run again with " +
                                             std::string(kAcceptNewCertificate) + " to trust it.";
    return options;
}

int runNetworkCheckCommand(std::vector<std::string> args, const std::string& settingsPath,
                           const std::string& knownCertificates, std::ostream& out,
                           std::ostream& err, Prompter& prompter) {
    NetworkOptions options = takeNetworkOptions(args);
    options.ftp.knownCertificatesPath = knownCertificates;
    const std::unique_ptr<GameFolderOpener> opener =
        networkFolderOpener(prompter, std::move(options));
    const int status = runCheckCommand(args, settingsPath, out, err, *opener);
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), optionsEnd, "--help") != optionsEnd ||
        std::find(args.begin(), optionsEnd, "-h") != optionsEnd)
        out << kOptionsHelp;
    return status;
}

} // namespace rotaplan::remote
