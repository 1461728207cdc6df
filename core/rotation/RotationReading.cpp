/*
 * Reads a cycle file's text as a stream of library tokens and pairs each map token with the rule
 * token that may follow it. It also records an empty quoted name that stops the reading, an
 * unclosed quote and the skipped high-byte runs. The collecting overload wraps the visitor one.
 */
#include "core/rotation/RotationReading.h"

#include "core/rotation/CycleFile.h"
#include "core/text/ShownText.h"

namespace rotaplan {

namespace {

// Whether a token that is not empty follows: the reading stopped short of it.
bool anyTokenLeft(LibraryTokens scanner) {
    // The scanner is a copy, so looking ahead from the empty name does not move the reader's own
    // scanner.
    scanner.forgetSkipped();
    for (;;) {
        const RotationToken token = scanner.next();
        if (!token.text.empty())
            return true;
        // An empty quoted token is passed over; an empty unquoted one means the text has ended.
        if (!token.quoted)
            return false;
    }
}

} // namespace

RotationReading readRotation(std::string_view text, const RotationEntryVisitor& visit) {
    text = readCycleText(text);
    RotationReading reading;
    LibraryTokens scanner(text, &reading.skipped);
    for (;;) {
        const RotationToken map = scanner.next();
        if (map.text.empty()) {
            if (map.quoted && anyTokenLeft(scanner))
                reading.stoppedAt = map.line;
            break;
        }
        RotationEntry entry{map, {}};
        if (scanner.tokenWaiting()) {
            entry.rules = scanner.next();
            // A rule token whose text is empty becomes a default token, so hasRules is false.
            if (entry.rules.text.empty())
                entry.rules = {};
        }
        visit(entry);
    }
    reading.unclosedQuote = scanner.unclosedQuote();
    return reading;
}

RotationReading readRotation(std::string_view text) {
    std::vector<RotationEntry> entries;
    // One slot per line plus one: a text with two LFs reserves three.
    entries.reserve(countLineFeeds(readCycleText(text)) + 1);
    RotationReading reading =
        readRotation(text, [&](const RotationEntry& entry) { entries.push_back(entry); });
    reading.entries = std::move(entries);
    return reading;
}

bool isGluedToken(const RotationToken& token, std::string_view text) {
    if (token.quoted || token.text.empty())
        return false;
    // The token must view into this same text; its offset comes from the pointer difference.
    const auto start = static_cast<std::size_t>(token.text.data() - text.data());
    const std::size_t end = start + token.text.size();
    auto glue = [&](std::size_t at) { return static_cast<unsigned char>(text[at]) > 0x20; };
    const bool afterMark = start == kByteOrderMark.size() && text.starts_with(kByteOrderMark);
    return (start > 0 && !afterMark && glue(start - 1)) || (end < text.size() && glue(end));
}

} // namespace rotaplan
