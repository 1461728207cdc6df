#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rotaplan::remote {

// The largest file read from a server: a rotation beyond it is no rotation, and memory is
// not the server's to fill.
inline constexpr std::uint64_t kLargestFile = 256ull * 1024 * 1024;
// More entries than any maps folder holds: a server that sends more is not listing a folder.
inline constexpr std::size_t kMostEntries = 10'000'000;
// More than the listing of any folder takes, the names and what the server says of each.
inline constexpr std::uint64_t kLargestListing = 256ull * 1024 * 1024;

// What one listing of a folder may hold, wherever it is made.
struct ListingLimits {
    std::size_t entries = kMostEntries;
    std::uint64_t bytes = kLargestListing;
};

// Why a file or a folder past its bound is refused, as the message says it.
inline std::string largerThanTheBound() {
    return "It is larger than " + std::to_string(kLargestFile / (1024 * 1024)) + " MiB";
}
inline std::string moreEntriesThanTheBound() {
    return "It holds more than " + std::to_string(kMostEntries) + " entries";
}

} // namespace rotaplan::remote
