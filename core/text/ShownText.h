#pragma once

#include <string>
#include <string_view>

namespace rotaplan {

// The UTF-8 byte-order mark, U+FEFF.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isValidUtf8(std::string_view text);

// A text as a terminal report shows it: bytes that are not valid UTF-8, control characters and
// the invisible format and space characters (the byte-order mark, a no-break or zero-width
// space) as \xHH for each byte, a backslash doubled, so that nothing invisible hides in a line.
std::string shownText(std::string_view text);

// The shown text in single quotes, as a message names a line, a map or a file it quotes.
inline std::string quotedText(std::string_view text) { return "'" + shownText(text) + "'"; }

} // namespace rotaplan
