/*
 * Gives the terminal program access to local game folders only: it adds no options and opens every
 * folder through the local opener.
 */
#include "cli/TerminalFolderAccess.h"

#include "core/folders/LocalGameFolder.h"

namespace rotaplan::cli {

namespace {

class LocalFolderAccess : public FolderAccess {
public:
    void addOptions(CLI::App&) override {}
    const GameFolderOpener& opener() override { return LocalFolderOpener::instance(); }
};

} // namespace

std::unique_ptr<FolderAccess> terminalFolderAccess(const SettingsFiles&) {
    return std::make_unique<LocalFolderAccess>();
}

} // namespace rotaplan::cli
