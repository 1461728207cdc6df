#pragma once

#include "cli/Subcommand.h"
#include "core/check/FolderCheck.h"

#include <string>
#include <vector>

namespace rotaplan::cli {

// `check`: the rotation of a game folder against its maps folder and map files, a line per
// finding; without a folder, the one the settings remember.
class CheckSubcommand : public Subcommand {
public:
    std::string_view synopsis() const override;
    void define(CLI::App& command, FolderAccess& folders) override;
    int execute(const std::string& shownName, Context& context) override;

private:
    CheckRequest request_;
    // More than one only to say so.
    std::vector<std::string> folders_;
    // The download mirror to check: kMirrorOfTheServer for sv_downloadurl's.
    std::string downloads_;
};

} // namespace rotaplan::cli
