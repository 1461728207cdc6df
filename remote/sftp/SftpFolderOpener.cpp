#include "SftpFolderOpener.h"

#include "PlatformError.h"
#include "RemoteAddress.h"
#include "SftpGameFolder.h"

namespace rotaplan::sftp {

std::unique_ptr<GameFolder> SftpFolderOpener::open(const std::string& address) const {
    std::optional<RemoteAddress> remote = parseRemoteAddress(address);
    if (!remote || remote->scheme != "sftp")
        throw PlatformError("\"" + address + "\" is not an sftp:// address");
    return std::make_unique<SftpGameFolder>(address, std::move(*remote), prompter_, options_);
}

} // namespace rotaplan::sftp
