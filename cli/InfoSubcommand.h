#pragma once

#include "cli/Subcommand.h"

#include <string>
#include <vector>

namespace rotaplan::cli {

// `info`: the facts of maps of a game folder, each from its file and the files it needs, with
// the rotation's lines that name it and what the check finds in them; as text or JSON, and the
// plan of one map as an SVG picture.
class InfoSubcommand : public Subcommand {
public:
    std::string_view synopsis() const override;
    void define(CLI::App& command, FolderAccess& folders) override;
    int execute(const std::string& shownName, Context& context) override;

private:
    bool json_ = false;
    std::string plan_;
    std::string folder_;
    std::vector<std::string> maps_;
};

} // namespace rotaplan::cli
