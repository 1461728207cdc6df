#pragma once

#include "core/folders/GameFolder.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rotaplan {

// The files of a game folder as the server finds them, and the small lists beside a map that
// name more of them (its .res and its detail textures), read as the engine reads them.

// The path as the server's file system takes it: '/' for '\\', a doubled '/' once.
std::string serverFilePath(std::string_view prefix, std::string_view name);

// Every file asked for, in each folder the server searches, found with one call to the folder
// for each batch.
class ServerFileLookups {
public:
    ServerFileLookups(GameFolder& folder, const std::string& game);

    void want(const std::string& path);
    // Looks for every file wanted since the last run.
    void run();
    // The file as the server finds it: the first with the letter case asked for in the search
    // order, or else the first in other letter case; nothing when there is neither.
    const FoundFile* find(const std::string& path) const;

private:
    GameFolder& folder_;
    std::vector<std::string> searched_;
    // Each path's file in each searched folder, in their order.
    std::unordered_map<std::string, std::vector<FoundFile>> known_;
    std::vector<std::string> pending_;
    std::vector<std::vector<FoundFile>*> pendingFiles_;
};

// `found`'s path below the folder the server found it in, in the letter case of the disk:
// `path` as it was asked for.
std::string pathOnDisk(const FoundFile& found, const std::string& path);

// Each entry of a map's .res with its line, numbered from 1: `//` comments and blanks gone,
// the quotes around an entry too.
template <typename Visit> void forEachResourceEntry(std::string_view text, Visit&& visit);

// Each detail texture a map's _detail.txt names, gfx/NAME.tga, with its line.
template <typename Visit> void forEachDetailTexture(std::string_view text, Visit&& visit);

// Why the server refuses to send the entry of a .res, "" when it sends it.
std::string downloadRefusal(std::string_view entry);

namespace detail {
std::string_view trimmedBlanks(std::string_view text);
// Each line, numbered from 1, without its `//` comment and blanks; empty ones skipped.
void forEachListLine(std::string_view text,
                     const std::function<void(std::size_t, std::string_view)>& visit);
} // namespace detail

template <typename Visit> void forEachResourceEntry(std::string_view text, Visit&& visit) {
    detail::forEachListLine(text, [&](std::size_t line, std::string_view entry) {
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
            entry = entry.substr(1, entry.size() - 2);
        visit(line, entry);
    });
}

template <typename Visit> void forEachDetailTexture(std::string_view text, Visit&& visit) {
    // Each line: a texture of the map, its detail texture, and two scales.
    detail::forEachListLine(text, [&](std::size_t line, std::string_view entry) {
        const std::size_t gap = entry.find_first_of(" \t");
        if (gap == std::string_view::npos)
            return;
        const std::string_view rest = detail::trimmedBlanks(entry.substr(gap));
        visit(line, "gfx/" + std::string(rest.substr(0, rest.find_first_of(" \t"))) + ".tga");
    });
}

} // namespace rotaplan
