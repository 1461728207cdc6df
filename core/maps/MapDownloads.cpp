/*
 * Works out, for each map, the files a client downloads beyond the map itself. mapDownloads reads
 * the map files in turn through MapReadAhead and hands each map's needs to DownloadLists, which
 * queues every path with the shared ServerFileLookups. A first run of the lookups finds each map's
 * detail texture list and overview; readLists reads those and queues the images they name, and a
 * second run finds them too. take then sorts each candidate into files to send, files left out and
 * files missing. The order matters, since readLists and take only find what a run before them
 * looked up.
 */
#include "core/maps/MapDownloads.h"

#include "core/folders/GameFiles.h"
#include "core/maps/MapFile.h"
#include "core/maps/MapReadAhead.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <exception>

namespace rotaplan {

namespace {

// More than any detail texture list holds; a larger file is read this far.
constexpr std::size_t kListFileLimit = 1024 * 1024;

// Why the server never sends the file, or a client never takes it; "" when it may.
std::string leftOutWhy(std::string_view path) {
    // The refusal from downloadRefusal is returned before the checks of this function.
    if (std::string refusal = downloadRefusal(path); !refusal.empty())
        return refusal;
    const std::string lowered = fs::lowerAscii(path);
    // Compared lowered, so these names are left out in any letter case.
    for (const char* own : {"halflife.wad", "xeno.wad", "pak0.pak"}) {
        if (lowered == own)
            return "the engine's own file, which the server never sends";
    }
    // Only the name after the last '/' is checked: "sound/a.b.wav" has two dots and is left out,
    // while "gfx/env/skyup.tga" passes.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos)
        return "the server refuses to send a name with more than one dot";
    // A name without a dot fails here too, as does "x.jpeg", whose extension has four letters.
    if (dot == std::string_view::npos || name.size() - dot - 1 != 3)
        return "the server refuses to send a name whose extension is not of three letters";
    return {};
}

} // namespace

StockFiles readStockList(std::string_view text) {
    StockFiles stock;
    detail::forEachListLine(text, [&](std::size_t, std::string_view line) {
        // Lowered, so that take's lookup in the set ignores letter case; the line's number is not
        // used.
        stock.insert(fs::lowerAscii(serverFilePath("", line)));
    });
    return stock;
}

void DownloadLists::add(Listed& listed, std::string path) {
    std::string lowered = fs::lowerAscii(path);
    // The lowered path decides duplicates; the first spelling of a file is the one looked up and
    // kept.
    if (!listed.downloads.needed.insert(std::move(lowered)).second)
        return;
    // Wanted now, so that the next run of the lookups finds it.
    lookups_.want(path);
    listed.candidates.push_back(std::move(path));
}

void DownloadLists::addMap(const std::string& map, const MapNeeds& needs) {
    Listed& listed = maps_.emplace_back();
    listed.downloads.map = map;
    for (const WadEntry& wad : needs.wads)
        add(listed, serverFilePath("", wad.opened));
    if (!needs.sky.empty()) {
        // Six faces, each the sky's name followed by its side, e.g. "deup.tga" for a sky named
        // "de".
        for (const char* side : {"up", "dn", "lf", "rt", "ft", "bk"})
            add(listed, serverFilePath("gfx/env/", needs.sky + side + ".tga"));
    }
    // Both lists are always asked for; take drops them without a word when they are absent.
    add(listed, mapsFolderFile(map + "_detail.txt"));
    add(listed, "overviews/" + map + ".txt");
    for (const NamedFile& sound : needs.sounds)
        add(listed, serverFilePath("", sound.name));
    // Models go only into needed, never into candidates: they are neither looked up nor listed for
    // download.
    for (const NamedFile& model : needs.models)
        listed.downloads.needed.insert(fs::lowerAscii(serverFilePath("", model.name)));
}

void DownloadLists::addUnreadMap(const std::string& map, std::string error) {
    Listed& listed = maps_.emplace_back();
    listed.downloads.map = map;
    // An unread map keeps only its error; readLists skips it and take returns it with empty lists.
    listed.downloads.error = std::move(error);
}

void DownloadLists::readLists() {
    for (Listed& listed : maps_) {
        if (!listed.downloads.error.empty())
            continue;
        const std::string& map = listed.downloads.map;
        // find sees only what a run of the lookups has already found.
        if (const FoundFile* detail = lookups_.find(mapsFolderFile(map + "_detail.txt"))) {
            try {
                // Read up to 1 MiB; each image named is added and wanted, to be found by the
                // second run.
                forEachDetailTexture(readFileStart(folder_, detail->path, kListFileLimit),
                                     [&](std::size_t, const std::string& image) {
                                         add(listed, serverFilePath("", image));
                                     });
            } catch (const std::exception&) {
                // The list is the check's to report; its images are not known.
            }
        }
        if (lookups_.find("overviews/" + map + ".txt") != nullptr)
            add(listed, "overviews/" + map + ".bmp");
    }
}

std::vector<MapDownloads> DownloadLists::take() {
    std::vector<MapDownloads> lists;
    for (Listed& listed : maps_) {
        MapDownloads& downloads = listed.downloads;
        for (std::string& path : listed.candidates) {
            // Refusals come before the lookup, so a file the server won't send is never reported
            // missing.
            if (std::string why = leftOutWhy(path); !why.empty()) {
                downloads.leftOut.push_back({std::move(path), std::move(why)});
                continue;
            }
            const FoundFile* found = lookups_.find(path);
            // The lists beside the map are asked for whether or not it has them.
            const bool optional = path == mapsFolderFile(downloads.map + "_detail.txt") ||
                                  path == "overviews/" + downloads.map + ".txt";
            if (found == nullptr) {
                if (!optional)
                    downloads.missing.push_back(std::move(path));
            } else if (stock_.contains(fs::lowerAscii(path))) {
                downloads.leftOut.push_back(
                    {std::move(path), "a file of the stock install, which every client has"});
            } else {
                // pathOnDisk gives the path as the server's files spell it.
                downloads.files.push_back(pathOnDisk(*found, path));
            }
        }
        lists.push_back(std::move(downloads));
    }
    // Emptied, so a second take returns nothing; the paths were moved out of the candidates.
    maps_.clear();
    return lists;
}

std::vector<MapDownloads> mapDownloads(GameFolder& folder, const std::vector<std::string>& maps,
                                       const StockFiles& stock) {
    const std::string game = gameFolderName(folder);
    ServerFileLookups lookups(folder, game);
    DownloadLists lists(folder, lookups, stock);
    std::vector<std::string> paths;
    for (const std::string& map : maps)
        paths.push_back(game + "/" + mapFileOf(map));
    MapReadAhead ahead(folder, paths);
    for (const std::string& map : maps) {
        try {
            const MapFileContents contents = readMapFile(*ahead.next());
            if (contents.entitiesRead)
                lists.addMap(map, readMapNeeds(contents).needs);
            else
                lists.addUnreadMap(map, contents.errors.empty() ? "its entities can't be read"
                                                                : contents.errors.front());
        } catch (const std::exception& failure) {
            lists.addUnreadMap(map, failure.what());
        }
    }
    // First run: every path addMap wanted, the lists beside each map among them.
    lookups.run();
    lists.readLists();
    // Second run: the images the lists named, added by readLists.
    lookups.run();
    return lists.take();
}

std::string resourceEntryText(std::string_view path) {
    // Quoted when the path holds a blank or one of the single characters the engine reads as a
    // token of its own: "sound/a b.wav" is written within quotes, "sound/a.wav" as it is.
    const bool cut = path.find_first_of("{}()',: \t") != std::string_view::npos;
    return cut ? "\"" + std::string(path) + "\"" : std::string(path);
}

} // namespace rotaplan
