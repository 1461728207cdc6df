/*
 * Turns an address into an FTP game folder. Only an address that parses and whose scheme is ftp or
 * ftps is taken; any other address throws AccessError naming it.
 */
#include "remote/ftp/FtpFolderOpener.h"

#include "core/folders/RemoteAddress.h"
#include "fs/AccessError.h"
#include "remote/ftp/FtpGameFolder.h"

namespace rotaplan::ftp {

std::unique_ptr<GameFolder> FtpFolderOpener::open(const std::string& address) const {
    const std::optional<RemoteAddress> remote = parseRemoteAddress(address);
    if (!remote || (remote->scheme != "ftp" && remote->scheme != "ftps"))
        throw AccessError("\"" + address + "\" is not an ftp:// or ftps:// address");
    return std::make_unique<FtpGameFolder>(address, *remote, prompter_, options_);
}

} // namespace rotaplan::ftp
