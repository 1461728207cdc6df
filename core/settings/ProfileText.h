#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rotaplan {

// The private-profile (INI) rules on the text of a file: section and key names compared without
// regard to case, blanks around names and values ignored, one pair of quotes around a value
// removed, the first matching section and key winning, lines starting with ';' or '#' ignored.
// A UTF-8 byte-order mark at the start, which Windows editors write, is no part of the first
// line; it stays when the text is written.

// The longest value that Windows reads back whole.
inline constexpr std::size_t kProfileValueLimit = 2047;

// The value of the key, however long; nothing when it is missing.
std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// The text with the key set to the value: an existing line replaced in place, or a line added
// to the section, or the section added at the end. Every other byte stays as it was. A value
// that would not read back as itself is quoted. Nothing when the value cannot be stored
// (a line break or NUL in it, or longer than the limit).
std::optional<std::string> setProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value);

} // namespace rotaplan
