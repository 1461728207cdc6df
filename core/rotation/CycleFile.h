#pragma once

#include "core/folders/GameFolder.h"
#include "core/text/LineSplit.h"

#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// mapcycle.txt: one entry per line. Reading takes CR LF, a lone CR and a lone LF each as one
// break and stops at the first NUL; writing puts CR LF after every entry.
std::vector<std::string> splitCycleText(std::string_view text);
// The same into `lines`, reusing the storage it already has when that fits.
void splitCycleTextInto(std::string_view text, std::vector<std::string>& lines);

// The text up to its first NUL, which is all that reading sees.
inline std::string_view readCycleText(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// The LF bytes of the text: about as many lines as it has, to make room for them at once.
std::size_t countLineFeeds(std::string_view text);

std::string joinCycleText(const std::vector<std::string>& entries);

// Puts the entries, each followed by CR LF, in pieces; stops when `put` refuses one and gives
// whether every piece went.
bool putCycleText(const std::vector<std::string>& entries, const PutPiece& put);

} // namespace rotaplan
