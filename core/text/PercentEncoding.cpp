/*
 * Encodes a path for a URL byte by byte and decodes %XX escapes back into bytes. Only ASCII
 * letters, digits, "-._~" and '/' pass through unchanged; every other byte becomes '%' followed by
 * two uppercase hexadecimal digits.
 */
#include "core/text/PercentEncoding.h"

namespace rotaplan {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string percentEncoded(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/') {
            encoded += c;
        } else {
            // For example, a space (0x20) becomes "%20" and the byte 0xE9 becomes "%E9".
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // The test `i + 2 < size` makes sure both digit positions exist. For "a%41" (size 4, i =
        // 1), 3 < 4 holds and 'A' is appended; a trailing "%4" returns nothing.
        const bool complete = i + 2 < text.size();
        const int high = complete ? hexValue(text[i + 1]) : -1;
        const int low = complete ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        // This skips the two digits just consumed; the loop's own increment moves past the last
        // one.
        i += 2;
    }
    return decoded;
}

} // namespace rotaplan
