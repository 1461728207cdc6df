/*
 * Connects the `check` subcommand to the command-line parser and runs it. define must run before
 * parsing: it binds the flags to request_, downloads_ and folders_. execute runs after parsing and
 * checks that those values fit together. It then takes the game folder from the argument or from
 * the remembered settings, opens it, and prints the folder check through CheckOutput. If
 * --downloads was given, it also checks the download mirror. The exit status is the higher of the
 * two checks' statuses.
 */
#include "cli/CheckSubcommand.h"

#include "cli/CheckOutput.h"
#include "cli/DownloadsCheck.h"
#include "cli/ExitStatus.h"
#include "cli/FolderAccess.h"
#include "cli/UsageError.h"
#include "core/settings/Settings.h"
#include "fs/AccessError.h"

#include <CLI/App.hpp>

#include <algorithm>
#include <exception>
#include <memory>

namespace rotaplan::cli {

namespace {

constexpr const char* kDescription =
    "Checks the map rotation of a game folder: every line of its mapcycle.txt against the maps\n"
    "in its maps folder, then the map files the rotation names, for what stops the server at\n"
    "the map change and what its players will miss. Prints one line per finding,\n"
    "FILE:LINE: error|warning|note: message. Without GAME_FOLDER, checks the game folder the\n"
    "program remembers.";

constexpr const char* kExitStatus =
    "Exit status: 0 when nothing is above a note, 1 when there is a warning or an error,\n"
    "2 when the folder or the file cannot be read or written.";

// What --downloads without a URL leaves: the mirror is the one server.cfg names.
constexpr const char* kMirrorOfTheServer = "-";

} // namespace

std::string_view CheckSubcommand::synopsis() const {
    return "[--unused] [--all-maps | --lines-only] [--fix] [--downloads[=URL]] [GAME_FOLDER]";
}

void CheckSubcommand::define(CLI::App& command, FolderAccess& folders) {
    command.description(kDescription);
    command.footer(kExitStatus);
    command.add_flag("--unused", request_.unused,
                     "also note every map in maps that the rotation never names");
    command.add_flag("--all-maps", request_.allMaps,
                     "read every map file in maps, not only those the rotation names");
    command.add_flag("--lines-only", request_.linesOnly,
                     "check the lines alone and read no map file");
    command.add_flag("--fix", request_.fix,
                     "make every fix that has exactly one answer, save the file and print what\n"
                     "changed; without it nothing is written");
    // The braces give --downloads the default kMirrorOfTheServer when it comes without =URL, so
    // downloads_ stays empty only when the flag is absent.
    command.add_flag(std::string("--downloads{") + kMirrorOfTheServer + "}", downloads_,
                     "also ask the download mirror, at URL with --downloads=URL, else the one\n"
                     "sv_downloadurl names in server.cfg, for every file a player may fetch for\n"
                     "the rotation's maps");
    // Every positional word lands in folders_, so a second folder reaches execute and gets a usage
    // message that names both.
    command.add_option("GAME_FOLDER", folders_);
    folders.addOptions(command);
}

int CheckSubcommand::execute(const std::string& shownName, Context& context) {
    // Only the first two folders are named, however many were given; UsageError turns into a
    // subcommand usage error with status 2.
    if (folders_.size() > 1)
        throw UsageError("one game folder only, not '" + folders_[0] + "' and '" + folders_[1] +
                         "'");
    if (request_.allMaps && request_.linesOnly)
        throw UsageError("'--all-maps' reads map files, '--lines-only' none: give one of them");

    CheckOutput output(shownName, context.out, context.err);
    std::string address;
    // Only an AccessError from reading the remembered folder becomes a failure here; any other
    // exception is not caught in this method.
    try {
        address = folders_.empty() ? readRememberedFolder(context.settings.fileToRead())
                                   : folders_.front();
    } catch (const AccessError& error) {
        return output.failure(error.what());
    }
    // An empty address means no folder is known, which gets its own message rather than an open
    // attempt.
    if (address.empty())
        return output.noFolderGiven();
    std::unique_ptr<GameFolder> folder;
    // Any exception from opening becomes a failure line with status 2, so no report is printed for
    // a folder that never opened.
    try {
        folder = context.folders.opener().open(address);
    } catch (const std::exception& error) {
        return output.failure(error.what());
    }
    const int status =
        output.report(checkFolder(request_, *folder), address, folder->cycleFileName());
    // The mirror is asked only when --downloads was given and the folder check did not fail; a
    // status of 1 for findings still goes on to the mirror.
    if (downloads_.empty() || status == kExitFailure)
        return status;
    // kMirrorOfTheServer becomes an empty URL, which checkDownloads reads as "take sv_downloadurl
    // from server.cfg".
    const int mirror = checkDownloads(downloads_ == kMirrorOfTheServer ? std::string() : downloads_,
                                      *folder, shownName + ": ", context.out, context.err);
    // Example: folder status 1 and mirror status 0 give 1; a mirror status of 2 lifts the result
    // to 2.
    return std::max(status, mirror);
}

} // namespace rotaplan::cli
