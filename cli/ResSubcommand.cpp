/*
 * Runs the res subcommand in one of two modes. One lists a clean game folder's files for use as a
 * stock list. The other works out, for each MAP or else each map of the rotation, what a client
 * must download, then prints that list or appends the missing entries to the map's .res. Errors in
 * setup end the run before any list is shown. A map that cannot be listed, or a file in no
 * searched folder, sets the findings status, while a failed read or write of a .res ends the run.
 */
#include "cli/ResSubcommand.h"

#include "cli/ExitStatus.h"
#include "cli/FolderAccess.h"
#include "cli/UsageError.h"
#include "core/folders/GameFiles.h"
#include "core/maps/MapDownloads.h"
#include "core/rotation/RotationReading.h"
#include "core/settings/Settings.h"
#include "fs/AccessError.h"
#include "fs/AsciiCase.h"
#include "fs/FileIo.h"

#include <CLI/App.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>
#include <unordered_set>

namespace rotaplan::cli {

namespace {

namespace stdfs = std::filesystem;

constexpr const char* kDescription =
    "Works out, from each map file alone, what a player's client must download beyond the map:\n"
    "the WADs the map names, its sky, detail textures, overview and the sounds its entities\n"
    "name, as the map's maps/MAP.res lists them. Without MAP, the maps of the rotation. Prints\n"
    "the list; with --write, adds what the .res lacks and keeps what it has. Files the server\n"
    "never sends are left out, and so are those of the stock list, each named on the error\n"
    "output with the reason.";

constexpr const char* kExitStatus =
    "Exit status: 0 when every list is complete, 1 when a map can't be read or a file it needs\n"
    "is in none of the folders the server searches, 2 when the folder or a file cannot be read\n"
    "or written.";

// The files of a clean install's game folder, and of the valve folder beside it, as paths
// inside them.
std::vector<std::string> stockFiles(const std::string& gameFolder) {
    const stdfs::path game(gameFolder);
    if (!stdfs::is_directory(game))
        throw AccessError("Cannot open folder \"" + gameFolder + "\". It is not a folder");
    std::vector<stdfs::path> roots{game};
    const stdfs::path valve = game.parent_path() / "valve";
    // valve is added only beside a game folder not itself named valve, so listing valve does not
    // walk it twice.
    if (game.filename() != "valve" && stdfs::is_directory(valve))
        roots.push_back(valve);
    std::unordered_set<std::string> seen;
    std::vector<std::string> files;
    for (const stdfs::path& root : roots) {
        for (const stdfs::directory_entry& entry : stdfs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            std::string path = entry.path().lexically_relative(root).generic_string();
            // Paths are compared in lowercase ASCII and the game folder is walked first. A file in
            // both roots is listed once, with the game folder's spelling, and sorting makes the
            // output the same for the same folders.
            if (seen.insert(fs::lowerAscii(path)).second)
                files.push_back(std::move(path));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The .res with the entries it lacks added at its end, in its own line ends.
std::string withEntries(const std::string& text, const std::vector<std::string>& added) {
    // One CRLF anywhere makes every added line end in CRLF, otherwise LF. For "a.wad" with b.wav
    // added, the result is "a.wad\n", then b.wav's entry text, then "\n"; that first line end
    // keeps the old last entry off the new one.
    const std::string end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string result = text;
    if (!result.empty() && !result.ends_with('\n'))
        result += end;
    for (const std::string& entry : added)
        result += resourceEntryText(entry) + end;
    return result;
}

} // namespace

std::string_view ResSubcommand::synopsis() const {
    return "[--write] [--stock FILE] [--folder GAME_FOLDER] [MAP...]\n"
           "       res --stock-list CLEAN_GAME_FOLDER";
}

void ResSubcommand::define(CLI::App& command, FolderAccess& folders) {
    command.description(kDescription);
    command.footer(kExitStatus);
    command.add_flag("--write", write_,
                     "add what each map's .res lacks, saved the safe way, and print what was\n"
                     "added; without it nothing is written");
    command.add_option("--stock", stock_,
                       "leave out the files this list names, which every client has (made by\n"
                       "--stock-list)");
    command.add_option("--stock-list", stockList_,
                       "print the files of a freshly installed game folder on this machine, and\n"
                       "of the valve folder beside it, for --stock");
    command.add_option("--folder", folder_,
                       "the game folder; without it, the one the program remembers");
    command.add_option("MAP", maps_);
    folders.addOptions(command);
}

int ResSubcommand::execute(const std::string& shownName, Context& context) {
    const std::string prefix = shownName + ": ";
    if (!stockList_.empty()) {
        // The stock-list mode reads no map, so it refuses every option of the map mode as a usage
        // error rather than ignoring it.
        if (write_ || !stock_.empty() || !folder_.empty() || !maps_.empty())
            throw UsageError("'--stock-list' takes its folder alone");
        try {
            for (const std::string& file : stockFiles(stockList_))
                context.out << file << '\n';
        } catch (const std::exception& error) {
            context.err << prefix << error.what() << '\n';
            return kExitFailure;
        }
        return kExitClean;
    }
    std::unique_ptr<GameFolder> folder;
    StockFiles stock;
    std::vector<MapDownloads> lists;
    try {
        // The stock list is read before the folder is opened, so a bad --stock file fails without
        // opening anything.
        if (!stock_.empty())
            stock = readStockList(fs::readWholeFile(stock_));
        const std::string address =
            folder_.empty() ? readRememberedFolder(context.settings.fileToRead()) : folder_;
        if (address.empty()) {
            context.err << prefix << "no game folder: give one with --folder\n";
            return kExitFailure;
        }
        folder = context.folders.opener().open(address);
        // Without MAP the names come from the rotation's cycle file. Every list is made before any
        // is printed, so an exception here leaves the output empty.
        lists = mapDownloads(
            *folder, maps_.empty() ? rotationMapNames(folder->readCycleFile().bytes) : maps_,
            stock);
    } catch (const std::exception& error) {
        context.err << prefix << error.what() << '\n';
        return kExitFailure;
    }
    const std::string game = gameFolderName(*folder);
    int status = kExitClean;
    for (const MapDownloads& list : lists) {
        const std::string path = game + "/" + mapsFolderFile(list.map + ".res");
        const std::string resFile = folder->fileName(path);
        // A map whose list could not be made is named by its map file, not its .res, and the other
        // maps still go on.
        if (!list.error.empty()) {
            context.err << prefix << folder->fileName(game + "/" + mapFileOf(list.map)) << ": "
                        << list.error << '\n';
            status = kExitFindings;
            continue;
        }
        for (const LeftOutFile& left : list.leftOut)
            context.err << prefix << resFile << ": left out " << left.path << ": " << left.why
                        << '\n';
        for (const std::string& missing : list.missing)
            context.err << prefix << resFile << ": left out " << missing
                        << ": it is in none of the folders the server searches\n";
        if (!list.missing.empty())
            status = kExitFindings;
        if (!write_) {
            // A header names the .res only when several lists are printed, so one map's output
            // holds nothing but entry lines.
            if (lists.size() > 1)
                context.out << "// " << resFile << '\n';
            for (const std::string& file : list.files)
                context.out << resourceEntryText(file) << '\n';
            continue;
        }
        try {
            LoadedFile old;
            const std::vector<FoundFile> found = folder->findFiles({path});
            // Only an exact name match is read; otherwise old stays as constructed.
            if (found.front().match == NameMatch::Exact)
                old = folder->readFile(path);
            std::unordered_set<std::string> listed;
            // Existing entries are collected through serverFilePath with an empty root and
            // lowercased, so a difference of case alone does not add an entry twice.
            forEachResourceEntry(old.bytes, [&](std::size_t, std::string_view entry) {
                listed.insert(fs::lowerAscii(serverFilePath("", entry)));
            });
            std::vector<std::string> added;
            for (const std::string& file : list.files) {
                // Inserting into the same set also drops a file named twice in list.files.
                if (listed.insert(fs::lowerAscii(file)).second)
                    added.push_back(file);
            }
            if (added.empty()) {
                context.out << resFile << ": nothing to add\n";
                continue;
            }
            const std::string text = withEntries(old.bytes, added);
            folder->replaceFile(
                path, [&](const PutPiece& put) { return put(text); }, &old.stamp);
            for (const std::string& file : added)
                context.out << resFile << ": added " << resourceEntryText(file) << '\n';
        } catch (const std::exception& error) {
            // A failed read or write ends the whole run with the failure status, and the maps
            // after it are not processed.
            context.err << prefix << error.what() << '\n';
            return kExitFailure;
        }
    }
    return status;
}

} // namespace rotaplan::cli
