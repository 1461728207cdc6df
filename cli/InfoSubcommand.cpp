/*
 * Runs the info subcommand. define binds --json, --plan, --folder and the required MAP list to the
 * members, and execute reads them after parsing. execute opens the game folder once and then reads
 * each map in turn. Each map's facts go out as text, or as one element of a single JSON document.
 * A map that cannot be found or read is reported on the error output, and in JSON as an element
 * holding its error, and the loop goes on. The status returned is the failure status once any
 * failure occurs, otherwise the findings status once any map has a finding above a note.
 */
#include "cli/InfoSubcommand.h"

#include "cli/ExitStatus.h"
#include "cli/FolderAccess.h"
#include "cli/InfoOutput.h"
#include "cli/JsonWriter.h"
#include "cli/UsageError.h"
#include "core/check/MapInfo.h"
#include "core/maps/PlanSvg.h"
#include "core/settings/Settings.h"
#include "core/text/ShownText.h"
#include "fs/AccessError.h"
#include "fs/FileIo.h"

#include <CLI/App.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <ostream>

namespace rotaplan::cli {

namespace {

constexpr const char* kDescription =
    "Tells the facts of each MAP of a game folder, read from its map file: its size and BSP\n"
    "version, the size of its playable space, its spawn points for each team and the players\n"
    "they take, what the teams play for, its buy zones; the WADs, models, sprites, sounds, sky\n"
    "and detail textures it needs, each with where the server finds it or that it is missing,\n"
    "and the model slots it takes of 512; the lines of mapcycle.txt that name it, and what the\n"
    "check finds in them and in the map's files, in the check's words.\n"
    "MAP is a map's name (de_dust2) or its file's path inside the game folder\n"
    "(maps/de_dust2.bsp), which may start with the game folder as given.";

constexpr const char* kExitStatus =
    "Exit status: 0 when nothing is above a note, 1 when there is a warning or an error,\n"
    "2 when the folder or a map cannot be read, or the plan cannot be written.";

constexpr const char* kNoFolderGiven =
    "Path is not set! Give the path to Your 'cstrike' folder with --folder GAME_FOLDER.";

// True as soon as one finding has any severity other than Note; an empty list of findings gives
// false.
bool aboveNotes(const MapInfo& info) {
    for (const Finding& finding : info.findings)
        if (finding.severity != Severity::Note)
            return true;
    return false;
}

} // namespace

std::string_view InfoSubcommand::synopsis() const {
    return "[--json] [--plan FILE.svg] [--folder GAME_FOLDER] MAP...";
}

void InfoSubcommand::define(CLI::App& command, FolderAccess& folders) {
    command.description(kDescription);
    command.footer(kExitStatus);
    command.add_flag("--json", json_,
                     "print JSON for scripts: {\"folder\": ..., \"maps\": [...]}, one object\n"
                     "per MAP (the README describes its fields)");
    command
        .add_option("--plan", plan_,
                    "write the plan of the map, seen from above, to the SVG file given\n"
                    "(one MAP only)")
        ->type_name("FILE.svg");
    command
        .add_option("--folder", folder_,
                    "the game folder GAME_FOLDER, here or remote as below; without it,\n"
                    "the one the program remembers")
        ->type_name("GAME_FOLDER");
    command.add_option("MAP", maps_)->required();
    folders.addOptions(command);
}

int InfoSubcommand::execute(const std::string& shownName, Context& context) {
    // Checked before any folder is opened, so asking for a plan of several maps fails at once as a
    // usage error; each map's plan would otherwise replace the same file.
    if (!plan_.empty() && maps_.size() > 1)
        throw UsageError("'--plan' writes the plan of one map, not of " +
                         std::to_string(maps_.size()));
    const std::string prefix = shownName + ": ";
    // Prints the message after the shown name, as in "info: message" for shownName info, and
    // returns the failure status so a caller can return it or store it in one step.
    auto failure = [&](const std::string& message) {
        context.err << prefix << message << '\n';
        return kExitFailure;
    };
    std::string address;
    try {
        // A --folder given on the command line wins; an empty one falls back to the remembered
        // folder, whose read may raise an AccessError that ends the run with its message.
        address = folder_.empty() ? readRememberedFolder(context.settings.fileToRead()) : folder_;
    } catch (const AccessError& error) {
        return failure(error.what());
    }
    // An empty address here means the settings remember no folder.
    if (address.empty())
        return failure(kNoFolderGiven);
    std::unique_ptr<GameFolder> folder;
    try {
        // Any std::exception from the opener ends the run with its message before anything is
        // written to the output.
        folder = context.folders.opener().open(address);
    } catch (const std::exception& error) {
        return failure(error.what());
    }

    int status = kExitClean;
    // The JSON document is opened before the loop so that every MAP, read or not, becomes one
    // element of the maps array; the writer's destructor ends the last line when execute returns.
    std::optional<JsonWriter> json;
    if (json_) {
        json.emplace(context.out);
        json->beginObject();
        json->key("folder").string(address);
        json->key("maps").beginArray();
    }
    for (const std::string& given : maps_) {
        const std::optional<MapLocation> map = mapLocation(*folder, given);
        std::optional<MapInfo> info;
        try {
            // A MAP that names no map is raised as an exception so it takes the same path as a map
            // whose file cannot be read.
            if (!map)
                throw std::runtime_error("'" + shownText(given) +
                                         "' names no map: give a map's name or its file's path "
                                         "inside the game folder");
            info = readMapInfo(*folder, *map, false);
        } catch (const std::exception& error) {
            // A failure replaces any findings status already set, and the error element keeps the
            // maps array one element per MAP.
            status = failure(error.what());
            if (json) {
                json->beginObject();
                json->key("name").string(given);
                json->key("error").string(error.what());
                json->endObject();
            }
            continue;
        }
        if (json)
            writeMapInfoJson(*info, *json);
        else
            printMapInfo(*info, context.out);
        // Findings only raise a clean status, so after a failure the failure status stays whatever
        // later maps find.
        if (status == kExitClean && aboveNotes(*info))
            status = kExitFindings;
        if (!plan_.empty()) {
            try {
                // Reached for at most one map because of the check at the top; a failed write sets
                // the failure status, but the map's facts are already out.
                fs::replaceFile(plan_, planSvg(info->plan.plan));
            } catch (const std::exception& error) {
                status = failure(error.what());
            }
        }
    }
    // Closing here completes the JSON document even when every map failed.
    if (json) {
        json->endArray();
        json->endObject();
    }
    return status;
}

} // namespace rotaplan::cli
