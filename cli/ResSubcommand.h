#pragma once

#include "cli/Subcommand.h"

#include <string>
#include <vector>

namespace rotaplan::cli {

// `res`: what a player's client must download for each map beyond the map file, as the map's
// .res lists it; printed, or added to the .res. `res --stock-list` lists a clean install's
// files, which the list then leaves out.
class ResSubcommand : public Subcommand {
public:
    std::string_view synopsis() const override;
    void define(CLI::App& command, FolderAccess& folders) override;
    int execute(const std::string& shownName, Context& context) override;

private:
    bool write_ = false;
    std::string stock_;
    std::string stockList_;
    std::string folder_;
    std::vector<std::string> maps_;
};

} // namespace rotaplan::cli
