/*
 * Mirrors how the server finds files and what it sends: names are normalised, each wanted path is
 * looked up under every folder of the server's search order with one GameFolder::findFiles call
 * per run, and find picks among the results. want only queues, run resolves the queue, and find
 * sees a path's results only after the run that follows its want.
 */
#include "core/maps/ServerFiles.h"

#include "core/folders/GameFiles.h"
#include "core/text/LineSplit.h"
#include "fs/AsciiCase.h"

namespace rotaplan {

namespace {

constexpr std::string_view kBlanks = " \t";

// The folders the server searches, in its order, for a game folder of this name (the game's
// add-on folder only where add-ons are on, which a dedicated server never turns on), "" the
// server's own folder.
std::vector<std::string> searchedFolders(const std::string& game) {
    return {game + "_hd", game, game + "_downloads", "valve_hd", "", "valve"};
}

bool isRefusedExtension(std::string_view entry) {
    // The last dot or slash decides: "sound/a.b/c" ends in a slash, so it has no extension, while
    // "models/x.DLL" gives ".dll" once lowered.
    const std::size_t dot = entry.find_last_of("./");
    if (dot == std::string_view::npos || entry[dot] != '.')
        return false;
    const std::string extension = fs::lowerAscii(entry.substr(dot));
    for (const char* refused : {".cfg", ".lst", ".exe", ".vbs", ".com", ".bat", ".dll"}) {
        if (extension == refused)
            return true;
    }
    return false;
}

} // namespace

std::string serverFilePath(std::string_view prefix, std::string_view name) {
    std::string path;
    path.reserve(prefix.size() + name.size());
    for (const std::string_view part : {prefix, name}) {
        for (char c : part) {
            if (c == '\\')
                c = '/';
            // Any run of slashes, including one across prefix and name, collapses to one: "maps/"
            // and "/x" give "maps/x".
            if (c != '/' || !path.ends_with('/'))
                path += c;
        }
    }
    return path;
}

ServerFileLookups::ServerFileLookups(GameFolder& folder, const std::string& game)
    : folder_(folder), searched_(searchedFolders(game)) {}

void ServerFileLookups::want(const std::string& path) {
    if (!isFolderRelativePath(path))
        return;
    // A path already known, whether only queued or already run, is not queued again.
    const auto [at, added] = known_.try_emplace(path);
    if (!added)
        return;
    // unordered_map keeps element addresses across later inserts, so the pointers stored below
    // stay valid until run.
    at->second.resize(searched_.size());
    for (const std::string& folder : searched_) {
        // Each path adds exactly one entry per searched folder, in order, so pending entry i
        // belongs to folder i % searched_.size(); with six folders, entry 8 is the second path in
        // folder index 2.
        pending_.push_back(folder.empty() ? path : folder + '/' + path);
        pendingFiles_.push_back(&at->second);
    }
}

void ServerFileLookups::run() {
    if (pending_.empty())
        return;
    const std::vector<FoundFile> found = folder_.findFiles(pending_);
    for (std::size_t i = 0; i < pending_.size(); ++i)
        (*pendingFiles_[i])[i % searched_.size()] = found[i];
    pending_.clear();
    pendingFiles_.clear();
}

const FoundFile* ServerFileLookups::find(const std::string& path) const {
    const auto at = known_.find(path);
    if (at == known_.end())
        return nullptr;
    const FoundFile* otherCase = nullptr;
    for (const FoundFile& file : at->second) {
        if (!file.regularFile)
            continue;
        if (file.match == NameMatch::Exact)
            return &file;
        if (otherCase == nullptr)
            otherCase = &file;
    }
    return otherCase;
}

std::string pathOnDisk(const FoundFile& found, const std::string& path) {
    if (found.path.size() < path.size())
        return path;
    // The last path.size() characters of the found path, in the disk's case: "game/Maps/De_X.bsp"
    // asked as "maps/de_x.bsp" gives "Maps/De_X.bsp".
    return found.path.substr(found.path.size() - path.size());
}

std::string downloadRefusal(std::string_view entry) {
    if (entry.find("..") != std::string_view::npos ||
        entry.find_first_of(":\\") != std::string_view::npos)
        return "the server refuses to send a path with '..', ':' or '\\', so players' downloads "
               "of the map fail";
    if (isRefusedExtension(entry))
        return "the server refuses to send " + fs::lowerAscii(entry.substr(entry.rfind('.'))) +
               " files";
    return {};
}

namespace detail {

std::string_view trimmedBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

void forEachListLine(std::string_view text,
                     const std::function<void(std::size_t, std::string_view)>& visit) {
    std::size_t number = 0;
    forEachLine(text, [&](std::string_view line, std::string_view) {
        ++number;
        line = trimmedBlanks(line.substr(0, line.find("//")));
        if (!line.empty())
            visit(number, line);
    });
}

} // namespace detail

} // namespace rotaplan
