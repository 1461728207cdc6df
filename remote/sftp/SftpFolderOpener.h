#pragma once

#include "core/folders/GameFolder.h"
#include "core/folders/Prompter.h"
#include "remote/sftp/SftpOptions.h"

#include <memory>
#include <string>

namespace rotaplan::sftp {

// Opens sftp:// addresses.
class SftpFolderOpener : public GameFolderOpener {
public:
    SftpFolderOpener(Prompter& prompter, SftpOptions options)
        : prompter_(prompter), options_(std::move(options)) {}

    std::unique_ptr<GameFolder> open(const std::string& address) const override;

private:
    // It must outlive this opener.
    Prompter& prompter_;
    SftpOptions options_;
};

} // namespace rotaplan::sftp
