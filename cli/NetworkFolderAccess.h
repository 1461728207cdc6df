#pragma once

#include "cli/FolderAccess.h"
#include "core/folders/Prompter.h"
#include "remote/NetworkFolderOpener.h"

#include <memory>

namespace rotaplan::cli {

// Game folders on this machine and on others, with the options that trust a new host key or
// certificate; their refusals say which option to give.
class NetworkFolderAccess : public FolderAccess {
public:
    // `options`: how folders are reached before the command line has its say.
    NetworkFolderAccess(Prompter& prompter, remote::NetworkOptions options);

    void addOptions(CLI::App& command) override;
    const GameFolderOpener& opener() override;

private:
    Prompter& prompter_;
    remote::NetworkOptions options_;
    std::unique_ptr<GameFolderOpener> opener_;
};

} // namespace rotaplan::cli
