/*
 * Serves a read from memory when one kept range covers it; otherwise it reads through the wrapped
 * file and, while remembering is on, keeps what came back under the offset it was read from.
 * prefetch passes to the wrapped file only for bytes that no kept range holds.
 */
#include "core/folders/RememberedRanges.h"

#include <algorithm>
#include <iterator>

namespace rotaplan {

const std::string* RememberedRanges::remembered(std::uint64_t offset, std::uint64_t size) const {
    // upper_bound finds the first range starting after the offset, so the one before it is the
    // last range starting at or before the offset, the only one that can hold it.
    auto at = ranges_.upper_bound(offset);
    if (at == ranges_.begin())
        return nullptr;
    const auto& [start, bytes] = *std::prev(at);
    const std::uint64_t end = start + bytes.size();
    // A range cut short by the file's end holds all there is past its start.
    const bool toFileEnd = end == file_.size();
    // Example: a range kept at 100 with 50 bytes answers a read of 20 bytes at 140 in a 150-byte
    // file, because it reaches the file's end, and read then returns 10 bytes; in a 200-byte file
    // it would not answer.
    return offset + size <= end || (toFileEnd && offset <= end) ? &bytes : nullptr;
}

std::size_t RememberedRanges::read(std::uint64_t offset, char* data, std::size_t size) {
    if (const std::string* bytes = remembered(offset, size)) {
        const std::uint64_t start = std::prev(ranges_.upper_bound(offset))->first;
        const auto from = static_cast<std::size_t>(offset - start);
        const std::size_t got = std::min(size, bytes->size() - from);
        std::copy_n(bytes->data() + from, got, data);
        return got;
    }
    const std::size_t got = file_.read(offset, data, size);
    if (remembering_ && got > 0) {
        // Ranges are keyed only by their start and never merged, so a longer read from the same
        // offset replaces a shorter one and a shorter read leaves the longer one in place.
        std::string& kept = ranges_[offset];
        if (got > kept.size())
            kept.assign(data, got);
    }
    return got;
}

void RememberedRanges::prefetch(std::uint64_t offset, std::uint64_t size) {
    if (remembered(offset, size) == nullptr)
        file_.prefetch(offset, size);
}

} // namespace rotaplan
