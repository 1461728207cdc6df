#pragma once

#include "core/folders/GameFolder.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan {

// Opens the maps ahead of the one being read and starts their reads, so that the disk works on
// the next maps while a pass works on one.
class MapReadAhead {
public:
    // `paths` outlives it.
    MapReadAhead(GameFolder& folder, const std::vector<std::string>& paths)
        : folder_(folder), paths_(paths) {}

    // The next map's file, opened; throws what its open threw.
    std::unique_ptr<FileRanges> next();

private:
    // Maps whose reads are under way ahead of the one being read.
    static constexpr std::size_t kMapsAhead = 16;
    static constexpr std::uint64_t kHeaderAhead = 4096;

    struct Opened {
        std::unique_ptr<FileRanges> file;
        std::exception_ptr error;
        bool lumpsAsked = false;
    };

    GameFolder& folder_;
    const std::vector<std::string>& paths_;
    std::deque<Opened> opened_; // the next map's first
    std::size_t ahead_ = 0;
};

} // namespace rotaplan
