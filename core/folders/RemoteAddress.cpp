/*
 * Splits a URL-form game folder address into scheme, user, host, port and decoded path, or reports
 * that the text is a local path. Each malformed part ends in invalid(), which throws AccessError
 * naming the address after withoutPassword has removed any password, so a message never shows one.
 */
#include "core/folders/RemoteAddress.h"

#include "core/text/PercentEncoding.h"
#include "fs/AccessError.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <charconv>

namespace rotaplan {

namespace {

bool isSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// The length of "scheme://" at the start, or 0. A scheme starts with a letter and has more than
// one character, so that a Windows drive ("C://") is never one.
std::size_t schemeLength(const std::string& address) {
    const std::size_t end = address.find("://");
    if (end == std::string::npos || end < 2)
        return 0;
    const char first = address.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        return 0;
    // A "://" found later in the text, as in a local path, puts a character such as '/' or '\'
    // before it that no scheme has, and gives 0.
    for (std::size_t i = 0; i < end; ++i) {
        if (!isSchemeChar(address[i]))
            return 0;
    }
    return end;
}

// The address without the password it may hold, as a message may name it.
std::string withoutPassword(const std::string& address) {
    const std::size_t authorityStart = schemeLength(address) + 3;
    const std::size_t authorityEnd = std::min(address.find('/', authorityStart), address.size());
    const std::size_t at = address.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart)
        return address;
    const std::size_t colon = address.find(':', authorityStart);
    // A colon that comes only after the '@' belongs to the port, so there is no password to drop.
    if (colon > at)
        return address;
    return address.substr(0, colon) + address.substr(at);
}

[[noreturn]] void invalid(const std::string& address, const std::string& why) {
    throw AccessError("\"" + withoutPassword(address) + "\" is not a valid address: " + why);
}

std::string decodedPart(const std::string& address, const std::string& text) {
    std::optional<std::string> decoded = percentDecoded(text);
    if (!decoded)
        invalid(address, "'%' must be followed by two hexadecimal digits");
    // A NUL would cut the name short on the server and name another file.
    if (decoded->find('\0') != std::string::npos)
        invalid(address, "it holds a NUL character");
    return *decoded;
}

std::uint16_t portNumber(const std::string& address, const std::string& text) {
    unsigned value = 0;
    // from_chars takes no sign or leading blank, stops short of the text's end at any other
    // character, and reports an error for a number too large for unsigned.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0 ||
        value > 65535)
        invalid(address, "the port must be a number from 1 to 65535");
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<RemoteAddress> parseRemoteAddress(const std::string& address) {
    const std::size_t schemeEnd = schemeLength(address);
    if (schemeEnd == 0)
        return std::nullopt;
    RemoteAddress remote;
    // Only the scheme is lowered; user, host and path keep their case.
    remote.scheme = fs::lowerAscii(address.substr(0, schemeEnd));
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t pathStart = address.find('/', authorityStart);
    if (pathStart == std::string::npos)
        invalid(address, "it names no folder after the host");
    std::string authority = address.substr(authorityStart, pathStart - authorityStart);
    // The last '@' splits the user from the host, so "a@b@host" names the user "a@b".
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        const std::string userInfo = authority.substr(0, at);
        // Any ':' before the '@' counts as a password, even an empty one as in "user:@host".
        if (userInfo.find(':') != std::string::npos)
            invalid(address, "a password is never taken from an address");
        remote.user = decodedPart(address, userInfo);
        if (remote.user.empty())
            invalid(address, "the user name before '@' is empty");
        authority.erase(0, at + 1);
    }
    std::string portText;
    // Brackets keep an IPv6 address's colons from being read as a port: "[::1]:2222" gives the
    // host "::1" and the port 2222.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            invalid(address, "'[' without ']' around the host");
        remote.host = authority.substr(1, close - 1);
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            invalid(address, "only a port may follow ']'");
        if (!rest.empty())
            portText = rest.substr(1);
        if (rest == ":")
            invalid(address, "the port after ':' is empty");
    } else {
        // Without brackets the first ':' starts the port, so an unbracketed IPv6 address ends up
        // with an empty host or a bad port and is refused.
        const std::size_t colon = authority.find(':');
        remote.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty())
                invalid(address, "the port after ':' is empty");
        }
    }
    if (remote.host.empty())
        invalid(address, "it names no host");
    // The host is never percent-decoded, so a '%' in it, an encoded name or a zone suffix alike,
    // is refused rather than read.
    if (remote.host.find_first_of("%/\\ ") != std::string::npos)
        invalid(address, "the host name holds a character no host name has");
    if (!portText.empty())
        remote.port = portNumber(address, portText);
    // The path is decoded only after the authority is split off, so an encoded '/' or '@' cannot
    // change where the host ends.
    remote.path = decodedPart(address, address.substr(pathStart));
    // Only "/~/" with its trailing slash is dropped; a path of just "/~" stays as it is.
    if (remote.path.starts_with("/~/"))
        remote.path.erase(0, 3);
    return remote;
}

} // namespace rotaplan
