#pragma once

#include "remote/common/RemoteBounds.h"

#include <cstdint>
#include <string>

namespace rotaplan::remote {

// Counts what a server sends of one folder's listing against the limits, so that a server
// listing without end is given up with the folder named.
class ListingBound {
public:
    ListingBound(const ListingLimits& limits, std::string shownFolder)
        : limits_(limits), shownFolder_(std::move(shownFolder)) {}

    // One entry, of that many bytes as the server sent it: false once past a limit.
    bool take(std::uint64_t bytes);
    // The same, throwing AccessError "Cannot read folder" once past a limit.
    void count(std::uint64_t bytes) {
        if (!take(bytes))
            refuse();
    }
    // Throws the AccessError that names the folder and the limit it went past.
    [[noreturn]] void refuse() const;

private:
    ListingLimits limits_;
    std::string shownFolder_;
    std::size_t entries_ = 0;
    std::uint64_t bytes_ = 0;
};

} // namespace rotaplan::remote
