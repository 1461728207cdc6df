#pragma once

#include "core/maps/MapNeeds.h"
#include "core/maps/ServerFiles.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace rotaplan {

// What a client needs of a map beyond the map file, as the map's .res lists it: every WAD the
// world's wad key names (a client refuses a map whose WADs it can't find, used or not), the
// sky's six images, the detail texture list and its images, the overview and its image, and
// the sounds entities name. The models and sprites the map's entities load are left out: the
// server precaches them, and sends those itself.

// The lowered paths of a stock install's files, which every client has.
using StockFiles = std::unordered_set<std::string>;
// A stock list: a path a line, `//` comments and blank lines skipped.
StockFiles readStockList(std::string_view text);

struct LeftOutFile {
    std::string path;
    std::string why;
};

struct MapDownloads {
    std::string map;
    // The files of the list that the server has, in the letter case of its files, '/' between.
    std::vector<std::string> files;
    std::vector<LeftOutFile> leftOut;
    // Files of the list in none of the folders the server searches: it can't send them.
    std::vector<std::string> missing;
    // Every file the map needs, lowered: the list's, those left out, and the models the
    // server sends itself.
    std::unordered_set<std::string> needed;
    // Why the map can't be read; nothing else is then known.
    std::string error;
};

// The lists of several maps, worked out as their files are found: addMap for each map, then
// after a run of the lookups readLists, and after the next run take.
class DownloadLists {
public:
    DownloadLists(GameFolder& folder, ServerFileLookups& lookups, const StockFiles& stock)
        : folder_(folder), lookups_(lookups), stock_(stock) {}

    void addMap(const std::string& map, const MapNeeds& needs);
    void addUnreadMap(const std::string& map, std::string error);
    // Reads the detail texture lists and the overviews found, and wants what they name.
    void readLists();
    std::vector<MapDownloads> take();

private:
    struct Listed {
        MapDownloads downloads;
        std::vector<std::string> candidates; // each once, whatever its letter case
    };
    void add(Listed& listed, std::string path);

    GameFolder& folder_;
    ServerFileLookups& lookups_;
    const StockFiles& stock_;
    std::vector<Listed> maps_;
};

// The lists of the maps named, each read from the game folder's maps.
std::vector<MapDownloads> mapDownloads(GameFolder& folder, const std::vector<std::string>& maps,
                                       const StockFiles& stock);

// The entry as a .res line writes it: quoted where the engine's parser would cut it.
std::string resourceEntryText(std::string_view path);

} // namespace rotaplan
