/*
 * Accepts only addresses that parse and whose scheme is sftp, and refuses any other with an error
 * naming the address; the folder keeps both the original text and its parsed parts.
 */
#include "remote/sftp/SftpFolderOpener.h"

#include "core/folders/RemoteAddress.h"
#include "fs/AccessError.h"
#include "remote/sftp/SftpGameFolder.h"

namespace rotaplan::sftp {

std::unique_ptr<GameFolder> SftpFolderOpener::open(const std::string& address) const {
    std::optional<RemoteAddress> remote = parseRemoteAddress(address);
    if (!remote || remote->scheme != "sftp")
        throw AccessError("\"" + address + "\" is not an sftp:// address");
    return std::make_unique<SftpGameFolder>(address, std::move(*remote), prompter_, options_);
}

} // namespace rotaplan::sftp
