/*
 * Counts the entries and bytes of a folder listing against limits, and raises the refusal error
 * once either limit is passed.
 */
#include "remote/common/ListingBound.h"

#include "fs/AccessError.h"

namespace rotaplan::remote {

namespace {

// Shows a limit in the largest exact unit: 1048576 gives "1 MiB", 1536 gives "1536 bytes".
std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kKiB = 1024;
    if (bytes % (kKiB * kKiB) == 0)
        return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
    if (bytes % kKiB == 0)
        return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

// Counts before checking, so with a 100-entry limit the 101st take returns false.
bool ListingBound::take(std::uint64_t bytes) {
    ++entries_;
    bytes_ += bytes;
    return entries_ <= limits_.entries && bytes_ <= limits_.bytes;
}

void ListingBound::refuse() const {
    const std::string why =
        entries_ > limits_.entries
            ? "It holds more than " + std::to_string(limits_.entries) + " entries"
            : "Its listing is larger than " + sizeText(limits_.bytes);
    throw AccessError("Cannot read folder \"" + shownFolder_ + "\". " + why);
}

} // namespace rotaplan::remote
