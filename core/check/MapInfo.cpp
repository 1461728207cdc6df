/*
 * Turns what the user typed into a map and its file, then gathers what is told about that map. It
 * reads the map file once for both the check and the plan, finds the rotation lines that load the
 * map, and collects their line-only findings. Failures while opening the map file propagate from
 * `readMapInfo`. Failures while reading the rotation are kept in `rotationProblem` instead.
 */
#include "core/check/MapInfo.h"

#include "core/check/FolderCheck.h"
#include "core/folders/GameFiles.h"
#include "core/folders/RememberedRanges.h"
#include "core/rotation/MapIndex.h"
#include "core/rotation/RotationReading.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace rotaplan {

namespace {

void readRotationLines(GameFolder& folder, MapInfo& info) {
    const std::string cycleFile = folder.cycleFileName();
    try {
        if (!folder.hasCycleFile()) {
            info.rotationProblem = cycleFile + " is not there";
            return;
        }
        const std::string text = folder.readCycleFile().bytes;
        const MapsFolder maps = scanMapsFolder(folder);
        MapIndex index(maps);
        readRotation(text, [&](const RotationEntry& entry) {
            // `info.map.name` already carries the letter case of the file found by `openMapFile`,
            // so lines are matched against the name the server plays.
            if (index.mapLoaded(mapNameRead(entry.map.text)) == info.map.name)
                info.rotationLines.push_back(entry.map.line);
        });
        CheckRequest request;
        // Only the lines are checked here. The map file's own findings come from `checkMapFiles`
        // in `readMapInfo`.
        request.linesOnly = true;
        for (Finding& finding :
             checkRotation(text, maps, checkPasses(request), cycleFile, &folder).findings) {
            // `binary_search` needs `rotationLines` in ascending order, which holds because they
            // are collected in reading order.
            if (finding.file == cycleFile &&
                std::binary_search(info.rotationLines.begin(), info.rotationLines.end(),
                                   finding.line))
                info.findings.push_back(std::move(finding));
        }
    } catch (const std::exception& failure) {
        info.rotationProblem = failure.what();
    }
}

// Opens the map's file, in other letter case where the server would find it so, and names the
// map for the file found.
std::unique_ptr<FileRanges> openMapFile(GameFolder& folder, MapLocation& map) {
    try {
        return folder.openFile(map.path);
    } catch (const std::exception&) {
        // The file is retried only when it exists as a regular file in other letter case. In any
        // other case the original exception is rethrown.
        const FoundFile found = folder.findFiles({map.path}).front();
        if (found.match != NameMatch::OtherCase || !found.regularFile)
            throw;
        // The server plays it under the file's name: its lines and files go by that.
        map.path = found.path;
        const std::string_view base = std::string_view(map.path).substr(map.path.rfind('/') + 1);
        // The name keeps its length but takes the file's letters. For example, the name de_dust2
        // with the file base DE_Dust2.bsp becomes DE_Dust2.
        map.name = base.substr(0, map.name.size());
        return folder.openFile(map.path);
    }
}

} // namespace

std::optional<MapLocation> mapLocation(const GameFolder& folder, std::string_view given) {
    const std::string& address = folder.address();
    // The address is stripped only when a '/' and at least one more character follow it. For
    // example, with address srv, srv/maps/x.bsp becomes maps/x.bsp.
    const bool inAddress = given.size() > address.size() + 1 && given.starts_with(address) &&
                           given[address.size()] == '/';
    if (inAddress)
        given.remove_prefix(address.size() + 1);
    const std::string game = gameFolderName(folder);
    // The suffix is compared ignoring ASCII case, so ".BSP" also counts as a map file.
    const bool mapFile = given.size() >= kMapFileSuffix.size() &&
                         fs::equalIgnoringAsciiCase(
                             given.substr(given.size() - kMapFileSuffix.size()), kMapFileSuffix);
    MapLocation map;
    if (mapFile) {
        // A file's name alone is one in maps.
        const std::size_t slash = given.rfind('/');
        const std::string_view base = given.substr(slash + 1);
        // With no slash, the file is taken as one in maps. Any other path is taken as it is,
        // inside the game folder.
        map = {std::string(base.substr(0, base.size() - kMapFileSuffix.size())),
               game + "/" +
                   (slash == std::string_view::npos ? mapsFolderFile(given) : std::string(given))};
    } else if (!inAddress && given.find('/') == std::string_view::npos) {
        map = {std::string(given), game + "/" + mapFileOf(given)};
    }
    // An empty name, as with ".bsp" alone, or a path the folder check rejects gives nothing.
    if (map.name.empty() || !isFolderRelativePath(map.path))
        return std::nullopt;
    return map;
}

MapInfo readMapInfo(GameFolder& folder, const MapLocation& map, bool overview) {
    MapInfo info;
    info.map = map;
    const std::unique_ptr<FileRanges> opened = openMapFile(folder, info.map);
    info.file = folder.fileName(info.map.path);
    // The check and the facts read the same header and lumps: each once.
    RememberedRanges file(*opened);
    // The map file's check runs first through the remembering wrapper, and the plan then reads
    // through the same wrapper.
    MapFilesCheck files = checkMapFiles(folder, info.map.name, info.map.path, file);
    file.stopRemembering();
    info.plan = readMapPlanFiles(folder, file, info.map.name, overview);
    info.needs = std::move(files.needs);
    info.reading = std::move(files.reading);
    // This runs after the map file is opened, so any letter-case correction has already been
    // applied to the name.
    readRotationLines(folder, info);
    // The file's findings go after the rotation's findings, the order that `MapInfo::findings`
    // documents.
    info.findings.insert(info.findings.end(), std::make_move_iterator(files.findings.begin()),
                         std::make_move_iterator(files.findings.end()));
    return info;
}

} // namespace rotaplan
