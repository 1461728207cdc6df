/*
 * Builds the opener for game folder addresses by registering one opener per network scheme this
 * build compiled in.
 */
#include "remote/NetworkFolderOpener.h"

#include "core/folders/AddressFolderOpener.h"
#if ROTAPLAN_HAS_FTP
#include "remote/ftp/FtpFolderOpener.h"
#endif
#if ROTAPLAN_HAS_SFTP
#include "remote/sftp/SftpFolderOpener.h"
#endif

namespace rotaplan::remote {

std::unique_ptr<GameFolderOpener> networkFolderOpener(Prompter& prompter, NetworkOptions options) {
    // Schemes added below are dispatched by their address prefix; others go through
    // AddressFolderOpener unchanged.
    auto opener = std::make_unique<AddressFolderOpener>();
#if ROTAPLAN_HAS_SFTP
    opener->add("sftp", std::make_unique<sftp::SftpFolderOpener>(prompter, options.sftp));
#endif
#if ROTAPLAN_HAS_FTP
    opener->add("ftp", std::make_unique<ftp::FtpFolderOpener>(prompter, options.ftp));
    // ftp and ftps get separate opener instances that share the same prompter and FTP options.
    opener->add("ftps", std::make_unique<ftp::FtpFolderOpener>(prompter, options.ftp));
#endif
    return opener;
}

} // namespace rotaplan::remote
