#include "core/rotation/CycleFile.h"

#include "fs/AccessError.h"

#include <cstring>
#include <memory>
#include <new>

namespace rotaplan {

// Counted 64 bytes at a time into a byte, a loop that the compiler turns into vector code.
std::size_t countLineFeeds(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t count = 0;
    for (; end - p >= 64; p += 64) {
        unsigned char block = 0;
        for (int i = 0; i < 64; ++i)
            block = static_cast<unsigned char>(block + (p[i] == '\n'));
        count += block;
    }
    for (; p < end; ++p)
        count += *p == '\n';
    return count;
}

void splitCycleTextInto(std::string_view text, std::vector<std::string>& lines) {
    text = readCycleText(text);
    // As many entries as LF bytes (plus a last line without one) in the usual file: one
    // allocation instead of a vector that grows and moves every entry again and again.
    const std::size_t expected = countLineFeeds(text) + 1;
    lines.clear();
    if (lines.capacity() / 2 > expected)
        lines.shrink_to_fit();
    lines.reserve(expected);
    forEachLine(text, [&](std::string_view line, std::string_view) { lines.emplace_back(line); });
}

std::vector<std::string> splitCycleText(std::string_view text) {
    std::vector<std::string> lines;
    splitCycleTextInto(text, lines);
    return lines;
}

// Pieces of up to a megabyte: the save then never holds a second copy of a large list, and the
// piece being filled stays in the cache.
bool putCycleText(const std::vector<std::string>& entries, const PutPiece& put) {
    constexpr std::size_t kPieceSize = std::size_t{1} << 20;
    const std::unique_ptr<char[]> piece(new char[kPieceSize]);
    std::size_t used = 0;
    for (const auto& e : entries) {
        if (e.size() + 2 > kPieceSize - used) {
            if (used > 0 && !put({piece.get(), used}))
                return false;
            used = 0;
            if (e.size() + 2 > kPieceSize) {
                if (!put(e) || !put("\r\n"))
                    return false;
                continue;
            }
        }
        char* out = piece.get() + used;
        std::memcpy(out, e.data(), e.size());
        out[e.size()] = '\r';
        out[e.size() + 1] = '\n';
        used += e.size() + 2;
    }
    return used == 0 || put({piece.get(), used});
}

std::string joinCycleText(const std::vector<std::string>& entries) {
    std::string text;
    putCycleText(entries, [&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

} // namespace rotaplan
