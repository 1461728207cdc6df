#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace rotaplan {

class EntryList;
class MapsListing;

// Lets the window handle its waiting messages while a scan runs.
class ScanPump {
public:
    virtual ~ScanPump() = default;
    // Asked before every entry, so it must be cheap: whether the messages are due now.
    virtual bool due() = 0;
    // Handles the waiting messages; the names found so far are in the list by then.
    virtual void pump() = 0;
};

// Fills the available-maps list from a maps folder. Names found between two pumps go into the
// list as one batch, so a large folder costs one merge per pump, not one insert per name.
class MapCatalog {
public:
    explicit MapCatalog(EntryList& maps);
    MapCatalog(const MapCatalog&) = delete;
    MapCatalog& operator=(const MapCatalog&) = delete;
    ~MapCatalog();

    void setPump(ScanPump* pump) { pump_ = pump; }

    // Adds the map name (the entry's name less its last four bytes) of every entry listed.
    void search(std::unique_ptr<MapsListing> listing);

    // Empties the list, searches, and selects the first entry. A rescan supersedes a scan still
    // running further down the stack: that one adds nothing more once it resumes.
    void rescan(std::unique_ptr<MapsListing> listing);

    // Ends a running scan as a newer rescan would, without starting one.
    void cancel();

private:
    struct State {
        std::uint64_t generation = 0;
        bool alive = true;
    };

    EntryList& maps_;
    ScanPump* pump_ = nullptr;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace rotaplan
