/*
 * Chooses how to open a game folder from its address. An address that parses as remote goes to the
 * opener registered for its scheme; any other address is opened as a local folder.
 */
#include "core/folders/AddressFolderOpener.h"

#include "core/folders/LocalGameFolder.h"
#include "core/folders/RemoteAddress.h"
#include "fs/AccessError.h"

namespace rotaplan {

void AddressFolderOpener::add(const std::string& scheme, std::unique_ptr<GameFolderOpener> opener) {
    // Adding a scheme a second time replaces, and destroys, the earlier opener.
    schemes_[scheme] = std::move(opener);
}

std::unique_ptr<GameFolder> AddressFolderOpener::open(const std::string& address) const {
    const std::optional<RemoteAddress> remote = parseRemoteAddress(address);
    if (!remote)
        return LocalFolderOpener::instance().open(address);
    const auto found = schemes_.find(remote->scheme);
    // A remote address whose scheme has no opener fails with an AccessError naming both.
    if (found == schemes_.end())
        throw AccessError("\"" + address + "\": " + remote->scheme +
                          ":// addresses can't be opened by this program");
    return found->second->open(address);
}

} // namespace rotaplan
