#include "core/maps/MapReadAhead.h"

#include "core/maps/MapFile.h"

namespace rotaplan {

std::unique_ptr<FileRanges> MapReadAhead::next() {
    while (opened_.size() < kMapsAhead && ahead_ < paths_.size()) {
        Opened& opened = opened_.emplace_back();
        try {
            opened.file = folder_.openFile(paths_[ahead_]);
            opened.file->prefetch(0, kHeaderAhead);
        } catch (const std::exception&) {
            opened.error = std::current_exception();
        }
        ++ahead_;
    }
    // The headers asked for first are in by now: their lumps can be asked for.
    for (std::size_t i = 0; i < opened_.size() && i < kMapsAhead / 2; ++i) {
        Opened& opened = opened_[i];
        if (opened.file && !opened.lumpsAsked) {
            opened.lumpsAsked = true;
            try {
                prefetchMapFile(*opened.file);
            } catch (const std::exception&) {
                // The read proper meets the failure again, and reports it.
            }
        }
    }
    Opened taken = std::move(opened_.front());
    opened_.pop_front();
    if (taken.error)
        std::rethrow_exception(taken.error);
    return std::move(taken.file);
}

} // namespace rotaplan
