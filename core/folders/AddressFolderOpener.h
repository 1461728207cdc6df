#pragma once

#include "core/folders/GameFolder.h"

#include <map>
#include <memory>
#include <string>

namespace rotaplan {

// Opens a URL by its scheme's opener and everything else as a local folder.
class AddressFolderOpener : public GameFolderOpener {
public:
    // `opener` opens the addresses of `scheme` (lower case, without "://").
    void add(const std::string& scheme, std::unique_ptr<GameFolderOpener> opener);

    std::unique_ptr<GameFolder> open(const std::string& address) const override;

private:
    std::map<std::string, std::unique_ptr<GameFolderOpener>> schemes_;
};

} // namespace rotaplan
