/*
 * Tests text for well-formed UTF-8 and makes it printable: sequenceLength checks the one sequence
 * at the start, and isValidUtf8 walks the text with it. shownText copies valid printable
 * sequences, writes control bytes, DEL, ill-formed bytes and a byte-order mark as \xHH escapes,
 * and doubles each backslash so an escape can be told from text.
 */
#include "ShownText.h"

#include <cstddef>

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
    // Continuation bytes run 80 to BF, narrowed after E0, ED, F0 and F4: for ED A0 80 the second
    // byte A0 is above 9F, so the sequence is refused as a surrogate.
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
    // A sequence cut short by the end of the text gives 0 before any byte past the end is read.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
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
        if (rest.starts_with(kByteOrderMark)) {
            for (char c : kByteOrderMark)
                appendEscaped(out, static_cast<unsigned char>(c));
        } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
            appendEscaped(out, byte);
        } else if (byte == '\\') {
            out += "\\\\";
        } else {
            out.append(rest.substr(0, length));
        }
        // After an escaped ill-formed byte only that one byte is passed, so C3 41 shows as \xC3
        // followed by A.
        i += length == 0 ? 1 : length;
    }
    return out;
}

} // namespace rotaplan
