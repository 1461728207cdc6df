#pragma once

#include "core/folders/GameFolder.h"
#include "core/folders/Prompter.h"
#include "remote/ftp/FtpOptions.h"
#include "remote/sftp/SftpOptions.h"

#include <memory>

namespace rotaplan::remote {

// How each kind of remote game folder is reached.
struct NetworkOptions {
    sftp::SftpOptions sftp;
    ftp::FtpOptions ftp;
};

// Opens the addresses of every network protocol this build has (sftp://, ftp://, ftps://) and
// everything else as a local folder.
std::unique_ptr<GameFolderOpener> networkFolderOpener(Prompter& prompter,
                                                      NetworkOptions options = {});

} // namespace rotaplan::remote
