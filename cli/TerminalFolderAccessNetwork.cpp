/*
 * Gives the terminal program folder access that reaches remote folders too. It asks for passwords
 * through a terminal prompter and keeps trusted certificates at the path the settings name, and it
 * hands both options and opener on to the network access object.
 */
#include "cli/TerminalFolderAccess.h"

#include "cli/NetworkFolderAccess.h"
#include "cli/TerminalPrompter.h"

#include <utility>

namespace rotaplan::cli {

namespace {

class TerminalNetworkAccess : public FolderAccess {
public:
    explicit TerminalNetworkAccess(remote::NetworkOptions options)
        : network_(prompter_, std::move(options)) {}

    void addOptions(CLI::App& command) override { network_.addOptions(command); }
    const GameFolderOpener& opener() override { return network_.opener(); }

private:
    // Declared before network_ so that it is built first: members are constructed in declaration
    // order, and network_ takes a reference to it in the constructor.
    TerminalPrompter prompter_;
    NetworkFolderAccess network_;
};

} // namespace

std::unique_ptr<FolderAccess> terminalFolderAccess(const SettingsFiles& settings) {
    remote::NetworkOptions options;
    options.ftp.knownCertificatesPath = settings.knownCertificates();
    return std::make_unique<TerminalNetworkAccess>(std::move(options));
}

} // namespace rotaplan::cli
