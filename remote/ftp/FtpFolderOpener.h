/*
 * Declares the opener that makes FTP game folders. It keeps a reference to the prompter, which
 * must outlive it, and its own copy of the options for each folder it opens.
 */
#pragma once

#include "core/folders/GameFolder.h"
#include "core/folders/Prompter.h"
#include "remote/ftp/FtpOptions.h"

#include <memory>
#include <string>

namespace rotaplan::ftp {

// Opens ftp:// and ftps:// addresses.
class FtpFolderOpener : public GameFolderOpener {
public:
    FtpFolderOpener(Prompter& prompter, FtpOptions options)
        : prompter_(prompter), options_(std::move(options)) {}

    std::unique_ptr<GameFolder> open(const std::string& address) const override;

private:
    Prompter& prompter_;
    FtpOptions options_;
};

} // namespace rotaplan::ftp
