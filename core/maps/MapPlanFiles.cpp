/*
 * Gathers what a plan view shows of a map. It reads the geometry once, then works out the facts,
 * the plan drawn from both, and the geometry's problems; on request it also reads the game
 * folder's overview text and the image it names. An overview that fails never throws out of here:
 * the failure ends up in overviewProblem, and the overview and its image are set together only
 * when both have been read.
 */
#include "core/maps/MapPlanFiles.h"

#include "core/maps/EntityText.h"
#include "core/maps/MapLumps.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace rotaplan {

namespace {

// No overview description or image comes near this; a larger file is no overview.
constexpr std::uint64_t kOverviewFileLimit = 16 * 1024 * 1024;

// The file as the folder finds it in any letter case; nothing when it has none.
std::optional<std::string> found(GameFolder& folder, const std::string& path) {
    // A path that isFolderRelativePath rejects counts as absent.
    if (!isFolderRelativePath(path))
        return std::nullopt;
    const FoundFile file = folder.findFiles({path}).front();
    // A match that is missing, or that is not a regular file, counts as absent; otherwise the path
    // comes back as the folder found it, in its own letter case.
    if (file.match == NameMatch::Missing || !file.regularFile)
        return std::nullopt;
    return file.path;
}

std::string wholeFile(GameFolder& folder, const std::string& path) {
    const std::unique_ptr<FileRanges> file = folder.openFile(path);
    // The size is checked before reading, so a large file is never read; the throw is caught in
    // readOverviewFiles.
    if (file->size() > kOverviewFileLimit)
        throw std::runtime_error("it is larger than any overview");
    return readFileBytes(*file, 0, static_cast<std::size_t>(file->size()));
}

void readOverviewFiles(GameFolder& folder, const std::string& game, const std::string& name,
                       MapPlanFiles& files) {
    const std::optional<std::string> text = found(folder, game + "/overviews/" + name + ".txt");
    // A missing overview file is no problem: overviewProblem stays empty.
    if (!text)
        return;
    const std::string shown = folder.fileName(*text);
    try {
        OverviewReading reading = readOverview(wholeFile(folder, *text));
        if (!reading.overview) {
            files.overviewProblem = shown + ": " + reading.problem;
            return;
        }
        std::string imagePath = reading.overview->image;
        // The image path is made '/'-separated and looked up under the game's folder, while
        // messages show it as written.
        std::replace(imagePath.begin(), imagePath.end(), '\\', '/');
        const std::optional<std::string> image = found(folder, game + "/" + imagePath);
        if (!image) {
            files.overviewProblem =
                shown + ": its image " + reading.overview->image + " is not in the game folder";
            return;
        }
        // overview is set only after the image is read, so a throw here leaves both unset.
        files.overviewImage = wholeFile(folder, *image);
        files.overview = std::move(reading.overview);
    } catch (const std::exception& failure) {
        files.overviewProblem = shown + ": " + failure.what();
    }
}

} // namespace

MapPlanFiles readMapPlanFiles(GameFolder& folder, const std::string& mapFile,
                              const std::string& name) {
    // The opened file lives until the call returns, since the temporary unique_ptr lasts to the
    // end of the full expression.
    return readMapPlanFiles(folder, *folder.openFile(mapFile), name, true);
}

MapPlanFiles readMapPlanFiles(GameFolder& folder, FileRanges& mapFile, const std::string& name,
                              bool overview) {
    MapPlanFiles files;
    const MapGeometry geometry = readMapGeometry(mapFile);
    // mapPlan takes the facts, so they are worked out first.
    files.facts = mapFacts(geometry);
    files.plan = mapPlan(geometry, files.facts);
    files.problems = geometry.problems;
    if (overview)
        readOverviewFiles(folder, gameFolderName(folder), name, files);
    return files;
}

} // namespace rotaplan
