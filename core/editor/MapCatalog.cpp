#include "core/editor/MapCatalog.h"

#include "core/editor/EntryList.h"
#include "core/folders/GameFolder.h"

#include <utility>
#include <vector>

namespace rotaplan {

MapCatalog::MapCatalog(EntryList& maps) : maps_(maps) {}

MapCatalog::~MapCatalog() { state_->alive = false; }

void MapCatalog::cancel() { ++state_->generation; }

void MapCatalog::search(std::unique_ptr<MapsListing> listing) {
    // The pump may run a rescan, or close the window that owns this catalog: the copy of the
    // state outlives both, and tells this scan to stop without touching anything.
    const std::shared_ptr<State> state = state_;
    const std::uint64_t generation = state->generation;
    std::vector<std::string> found;
    auto flush = [&] {
        if (!found.empty())
            maps_.appendBatch(std::exchange(found, {}));
    };

    std::string name;
    for (;;) {
        if (pump_ != nullptr && pump_->due()) {
            flush();
            pump_->pump();
            if (!state->alive || state->generation != generation)
                return;
        }
        if (!listing->next(name))
            break;
        // A name with a line break would come back from mapcycle.txt as two entries.
        if (name == "." || name == ".." || name.find_first_of("\r\n") != std::string::npos)
            continue;
        found.push_back(name.size() > 4 ? name.substr(0, name.size() - 4) : std::string());
    }
    flush();
}

void MapCatalog::rescan(std::unique_ptr<MapsListing> listing) {
    const std::shared_ptr<State> state = state_;
    const std::uint64_t generation = ++state->generation;
    maps_.clear();
    search(std::move(listing));
    if (!state->alive || state->generation != generation)
        return;
    if (maps_.count() > 0)
        maps_.setCurrent(0);
}

} // namespace rotaplan
