#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rotaplan {

// A game folder on another machine: scheme://[user@]host[:port]/path.
struct RemoteAddress {
    std::string scheme;     // in lower case
    std::string user;       // empty when the address names none
    std::string host;       // without the brackets of an IPv6 address
    std::uint16_t port = 0; // 0 when the address names none
    // The folder on the server, decoded. "/~/x" in the address is "x", relative to the login
    // folder, as OpenSSH's sftp takes it.
    std::string path;

    bool operator==(const RemoteAddress&) const = default;
};

// Nothing for a text that is not a URL (a local path). Throws AccessError for a URL that is
// malformed or that holds a password, so that none is ever remembered with it.
std::optional<RemoteAddress> parseRemoteAddress(const std::string& address);

} // namespace rotaplan
