/*
 * Gathers the downloadable files of the maps in two lookup rounds: the first asks for each map
 * file, its .res and the models and sounds its entities name, with MapReadAhead opening the map
 * files ahead; the second reads each .res found and asks for the entries the server would send.
 * The result keeps the order of asking, each path once ignoring ASCII case.
 */
#include "core/maps/PlayerFiles.h"

#include "core/folders/GameFiles.h"
#include "core/maps/MapFile.h"
#include "core/maps/MapNeeds.h"
#include "core/maps/MapReadAhead.h"
#include "core/maps/ServerFiles.h"
#include "fs/AsciiCase.h"

#include <exception>
#include <unordered_set>

namespace rotaplan {

namespace {

// More than any .res holds; a larger file is read this far.
constexpr std::size_t kListFileLimit = 1024 * 1024;

} // namespace

std::vector<PlayerFile> playerFiles(GameFolder& folder, const std::vector<std::string>& maps) {
    const std::string game = gameFolderName(folder);
    ServerFileLookups lookups(folder, game);
    std::vector<std::string> wanted;
    auto want = [&](std::string path) {
        lookups.want(path);
        wanted.push_back(std::move(path));
    };
    std::vector<std::string> paths;
    for (const std::string& map : maps)
        paths.push_back(game + "/" + mapFileOf(map));
    // ahead opens paths in this order, one map per next(), and keeps a reference to paths, which
    // is declared before it and so outlives it.
    MapReadAhead ahead(folder, paths);
    for (const std::string& map : maps) {
        want(mapFileOf(map));
        // The .res is looked up for the second round only and is never put in wanted.
        lookups.want(mapsFolderFile(map + ".res"));
        try {
            const MapFileContents contents = readMapFile(*ahead.next());
            if (!contents.entitiesRead)
                continue;
            const MapNeeds needs = readMapNeeds(contents).needs;
            for (const NamedFile& model : needs.models)
                want(serverFilePath("", model.name));
            for (const NamedFile& sound : needs.sounds)
                want(serverFilePath("", sound.name));
        } catch (const std::exception&) {
            // The check reports the map; its file alone is asked for.
        }
    }
    // The .res files can be found only after this run.
    lookups.run();
    for (const std::string& map : maps) {
        const FoundFile* res = lookups.find(mapsFolderFile(map + ".res"));
        if (res == nullptr)
            continue;
        try {
            forEachResourceEntry(readFileStart(folder, res->path, kListFileLimit),
                                 [&](std::size_t, std::string_view entry) {
                                     if (downloadRefusal(entry).empty())
                                         want(serverFilePath("", entry));
                                 });
        } catch (const std::exception&) {
            // The check reports the .res it can't read.
        }
    }
    lookups.run();
    std::vector<PlayerFile> files;
    std::unordered_set<std::string> seen;
    for (const std::string& path : wanted) {
        const FoundFile* found = lookups.find(path);
        // A path wanted twice or in other letter case is kept once, at its first asking; paths
        // never found, including those want skipped, are dropped.
        if (found != nullptr && seen.insert(fs::lowerAscii(path)).second)
            files.push_back({pathOnDisk(*found, path), found->size});
    }
    return files;
}

} // namespace rotaplan
