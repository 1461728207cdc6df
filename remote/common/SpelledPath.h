#pragma once

#include "fs/AsciiCase.h"
#include "remote/common/RemoteSave.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace rotaplan::remote {

// A path below a folder of the server, each of its names as the listing of its folder spells it.
template <class Entry> struct SpelledPath {
    std::string path;
    bool otherCase = false;
    // The last name's entry in its folder's listing.
    const Entry* entry = nullptr;
};

// Looks the names of `path` up, folder by folder from `root`: each is the name itself where the
// folder lists it, else the first name that differs from it in letter case alone. Nothing where a
// name is neither. `listing(folder)` gives the entries of a folder by its path on the server, and
// must keep them while the lookups of a batch last; `nameOf(entry)` an entry's name.
template <class Entry, class Listing, class NameOf>
std::optional<SpelledPath<Entry>> spelledPath(const std::string& root, const std::string& path,
                                              Listing&& listing, NameOf&& nameOf) {
    SpelledPath<Entry> spelled;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view wanted = std::string_view(path).substr(start, end - start);
        const Entry* match = nullptr;
        for (const Entry& entry :
             listing(spelled.path.empty() ? root : remotePath(root, spelled.path))) {
            const std::string_view name = nameOf(entry);
            if (name == wanted || (match == nullptr && fs::equalIgnoringAsciiCase(name, wanted)))
                match = &entry;
        }
        if (match == nullptr)
            return std::nullopt;
        const std::string_view name = nameOf(*match);
        spelled.otherCase = spelled.otherCase || name != wanted;
        spelled.path.append(spelled.path.empty() ? "" : "/").append(name);
        spelled.entry = match;
        start = end + 1;
    }
    return spelled;
}

} // namespace rotaplan::remote
