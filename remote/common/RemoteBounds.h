#pragma once

#include <cstddef>
#include <cstdint>

namespace rotaplan::remote {

// The largest file read from a server: a rotation beyond it is no rotation, and memory is
// not the server's to fill.
inline constexpr std::uint64_t kLargestFile = 256ull * 1024 * 1024;
// More entries than any maps folder holds: a server that sends more is not listing a folder.
inline constexpr std::size_t kMostEntries = 10'000'000;

} // namespace rotaplan::remote
