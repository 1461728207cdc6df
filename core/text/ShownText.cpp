/*
 * Checks UTF-8 and turns text into a form fit to show. Ill-formed bytes, C0 controls, DEL and
 * invisible characters become one \xHH escape per byte, and a backslash is doubled. sequenceLength
 * validates a single sequence, codePoint decodes it, and isInvisible looks the result up in a
 * sorted range table; shownText and isValidUtf8 both walk the text with sequenceLength.
 */
#include "core/text/ShownText.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace rotaplan {

namespace {

// The length of the well-formed UTF-8 sequence that starts the text, 0 when none does: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t sequenceLength(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // low and high bound the second byte. E0 needs A0–BF and F0 needs 90–BF, which rules out
    // overlong forms. ED needs 80–9F, which rules out surrogates, and F4 needs 80–8F, which keeps
    // the result at or below U+10FFFF. Leads C0, C1 and F5 and above reach the final else and are
    // rejected.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is checked before byte(1) is read, so a truncated sequence at the end yields 0.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The code point of a well-formed sequence of the given length.
char32_t codePoint(std::string_view sequence) {
    auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
    };
    if (sequence.size() == 1)
        return byte(0);
    // The mask is 0x1F for two bytes, 0x0F for three and 0x07 for four. For C3 A9: 0xC3 & 0x1F =
    // 3, and (3 << 6) | 0x29 = 0xE9.
    char32_t point = byte(0) & (0x7Fu >> sequence.size());
    for (std::size_t i = 1; i < sequence.size(); ++i)
        point = (point << 6) | (byte(i) & 0x3F);
    return point;
}

// Characters a terminal shows as nothing or as a blank: the C1 controls, and the format (Cf)
// and space (Zs, Zl, Zp) characters of Unicode other than the plain space. A name holding one
// looks like another name.
bool isInvisible(char32_t point) {
    struct Range {
        char32_t first, last;
    };
    // The ranges must stay sorted and must not overlap, because the upper_bound search below
    // relies on that.
    static constexpr Range kInvisible[] = {
        {0x0080, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
        {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
        {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},
        {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},   {0xFEFF, 0xFEFF},
        {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    };
    // after is the first range starting beyond point, so only the range before it can hold point.
    // For 0x200B, after is {0x2028, 0x202F}; the one before it is {0x2000, 0x200F}, and 0x200B ≤
    // 0x200F, so the character is invisible.
    const auto after = std::upper_bound(std::begin(kInvisible), std::end(kInvisible), point,
                                        [](char32_t p, const Range& r) { return p < r.first; });
    return after != std::begin(kInvisible) && point <= std::prev(after)->last;
}

void appendEscaped(std::string& out, unsigned char byte) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

} // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII bytes skip the full sequence check.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(text.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string shownText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::string_view rest = text.substr(i);
        const std::size_t length = sequenceLength(rest);
        if (length > 1 && isInvisible(codePoint(rest.substr(0, length)))) {
            for (char c : rest.substr(0, length))
                appendEscaped(out, static_cast<unsigned char>(c));
        } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
            // Only the current byte is escaped; the loop then looks at the next byte afresh.
            appendEscaped(out, byte);
        } else if (byte == '\\') {
            // Doubling the backslash keeps a literal "\x41" in a name distinct from an escape this
            // function writes.
            out += "\\\\";
        } else {
            out.append(rest.substr(0, length));
        }
        // An ill-formed byte advances by one, so each stray continuation byte is escaped on its
        // own, since none of them is a valid lead.
        i += length == 0 ? 1 : length;
    }
    return out;
}

} // namespace rotaplan
