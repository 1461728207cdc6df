#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rotaplan {

// A path as a URL carries it: every byte but the unreserved ones and '/' as %XX.
std::string percentEncoded(std::string_view path);

// The bytes a URL's %XX stand for; nothing when a '%' is not followed by two hexadecimal
// digits.
std::optional<std::string> percentDecoded(std::string_view text);

} // namespace rotaplan
