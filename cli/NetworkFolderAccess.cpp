/*
 * Adds the remote option group to a command and builds the network opener from the options those
 * flags write into. The constructor first stores, for each kind of refusal, advice that names the
 * flag to give. addOptions binds both flags to fields of options_, so opener must not be called
 * before the command line is parsed. Its first call builds the opener, and later calls return that
 * same one.
 */
#include "cli/NetworkFolderAccess.h"

#include <CLI/App.hpp>

#include <string>
#include <utility>

namespace rotaplan::cli {

namespace {

constexpr const char* kAcceptNewHostKey = "--accept-new-host-key";
constexpr const char* kAcceptNewCertificate = "--accept-new-certificate";

constexpr const char* kAddresses =
    "GAME_FOLDER may be sftp://[USER@]HOST[:PORT]/PATH/cstrike; HOST, its port, user and keys\n"
    "follow ~/.ssh/config, and the host key is checked against ~/.ssh/known_hosts.\n"
    "It may be ftp://[USER@]HOST[:PORT]/PATH/cstrike, which uses TLS when the server offers it\n"
    "and says when it does not, or ftps://..., which requires TLS (port 990: implicit TLS).\n"
    "FTP logins follow ~/.netrc.";

// For the host key flag this gives "If the fingerprint is the server's, run again with
// --accept-new-host-key to trust it."
std::string runAgainWith(const char* option) {
    return "If the fingerprint is the server's, run again with " + std::string(option) +
           " to trust it.";
}

} // namespace

NetworkFolderAccess::NetworkFolderAccess(Prompter& prompter, remote::NetworkOptions options)
    : prompter_(prompter), options_(std::move(options)) {
    options_.sftp.unknownHostAdvice = runAgainWith(kAcceptNewHostKey);
    options_.ftp.untrustedCertificateAdvice = runAgainWith(kAcceptNewCertificate);
}

void NetworkFolderAccess::addOptions(CLI::App& command) {
    CLI::App* remote = command.add_option_group("remote", kAddresses);
    remote->add_flag(kAcceptNewHostKey, options_.sftp.acceptNewHostKey,
                     "trust a host whose key is not yet known and record the key;\n"
                     "a changed key is refused all the same");
    remote->add_flag(kAcceptNewCertificate, options_.ftp.acceptNewCertificate,
                     "trust a TLS certificate the system does not and remember it\n"
                     "for its host and port; a changed one is refused all the same");
}

const GameFolderOpener& NetworkFolderAccess::opener() {
    if (!opener_)
        opener_ = remote::networkFolderOpener(prompter_, options_);
    return *opener_;
}

} // namespace rotaplan::cli
