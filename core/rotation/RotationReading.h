#pragma once

#include "core/text/LibraryTokens.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace rotaplan {

// mapcycle.txt as the game library reads it at a map change: not line by line but as a stream
// of its tokens (LibraryTokens). Each entry is a map token and, when more than blanks follows it
// before the next LF, the next token wherever it lies: the map's rule text. Nothing from the first
// NUL on is read.

// The library keeps this many bytes of a map's name, and of rule text.
inline constexpr std::size_t kMapNameBytes = 31;
inline constexpr std::size_t kRuleTextBytes = 1023;

// A token, with the line it starts on numbered as the cycle file's load splits lines.
using RotationToken = TextToken;

struct RotationEntry {
    RotationToken map;
    // Empty when the map has none.
    RotationToken rules;

    bool hasRules() const { return !rules.text.empty(); }
    // Rule text taken from a later line: a line meant as an entry of its own.
    bool swallowsLine() const { return hasRules() && rules.line > map.line; }
};

struct RotationReading {
    // In order; empty when a visitor took them.
    std::vector<RotationEntry> entries;
    // The last token opens a quote that nothing closes: it runs to the end of the text.
    bool unclosedQuote = false;
    // The line of an empty quoted name, at which the library stops reading while tokens are
    // left; 0 when it read them all.
    std::size_t stoppedAt = 0;
    // Each run of bytes from 0x80 up that the parser skips as blanks, outside comments and
    // quotes; a byte-order mark that starts the text is none.
    std::vector<RotationToken> skipped;
};

RotationReading readRotation(std::string_view text);

// The same, with each entry given to `visit` as it is read instead of kept: a large rotation
// then needs no room for its entries.
using RotationEntryVisitor = std::function<void(const RotationEntry&)>;
RotationReading readRotation(std::string_view text, const RotationEntryVisitor& visit);

// The name the library looks a map up by: the token cut to kMapNameBytes.
inline std::string_view mapNameRead(std::string_view token) {
    return token.substr(0, kMapNameBytes);
}

// A token glued to a byte that is not an ASCII blank: the name as written is not the name read.
// A byte-order mark that starts the text is no glue; a quoted token never counts.
bool isGluedToken(const RotationToken& token, std::string_view text);

} // namespace rotaplan
