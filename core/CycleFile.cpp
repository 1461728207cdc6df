#include "CycleFile.h"

#include "EntryList.h"
#include "FileIo.h"
#include "PlatformError.h"

#include <cstring>
#include <memory>
#include <new>

namespace rotaplan {

std::vector<std::string> splitCycleText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const char* p = text.data();
    const char* const end = p + text.size();
    // As many entries as LF bytes (plus a last line without one) in the usual file: one
    // allocation instead of a vector that grows and moves every entry again and again.
    std::size_t lineFeeds = 0;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', end - q))); ++q)
        ++lineFeeds;
    std::vector<std::string> lines;
    lines.reserve(lineFeeds + 1);
    while (p < end) {
        const char* start = p;
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        lines.emplace_back(start, p);
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
    return lines;
}

namespace {

// Puts the entries, each followed by CR LF, in pieces of up to a megabyte: the save then never
// holds a second copy of a large list, and the piece being filled stays in the cache.
bool putCycleText(const std::vector<std::string>& entries, const fs::PutPiece& put) {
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

} // namespace

std::string joinCycleText(const std::vector<std::string>& entries) {
    std::string text;
    putCycleText(entries, [&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

void loadCycleList(EntryList& cycle, const std::string& path) {
    std::vector<std::string> lines;
    try {
        lines = splitCycleText(fs::readWholeFile(path));
    } catch (const std::bad_alloc&) {
        throw PlatformError("Out of memory");
    }
    cycle.clear();
    cycle.appendBatch(std::move(lines));
    if (cycle.count() > 0)
        cycle.setCurrent(0);
}

void saveCycleList(const EntryList& cycle, const std::string& path) {
    try {
        fs::replaceFile(
            path, [&](const fs::PutPiece& put) { return putCycleText(cycle.entries(), put); });
    } catch (const std::bad_alloc&) {
        throw PlatformError("Out of memory");
    }
}

} // namespace rotaplan
