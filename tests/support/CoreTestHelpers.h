#pragma once

#include "Collation.h"
#include "DirectorySearch.h"
#include "EntryList.h"
#include "PlatformError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The line break a settings file written anew gets: the system's own, CRLF on Windows.
#ifdef _WIN32
#define NEW_BREAK "\r\n"
#else
#define NEW_BREAK "\n"
#endif

namespace rotaplan::testing {

using Lines = std::vector<std::string>;

// The message of the PlatformError the action throws, or "<nothing thrown>".
inline std::string thrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const PlatformError& error) {
        return error.what();
    }
    return "<nothing thrown>";
}

// The names in a folder, sorted: what a failed save may have left beside its file.
inline std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names a search for `pattern` finds, sorted.
inline std::vector<std::string> searchAll(const std::string& pattern) {
    fs::DirectorySearch search(pattern);
    std::vector<std::string> names;
    std::string name;
    while (search.next(name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Map names de_map_0, de_map_1, ...: a long cycle whose every line differs.
inline Lines numberedMaps(int count) {
    Lines names;
    for (int i = 0; i < count; ++i)
        names.push_back("de_map_" + std::to_string(i));
    return names;
}

// The names as a sorted list of the collation orders them.
inline Lines sortedBy(const Collation& collation, const Lines& names) {
    EntryList list(ListStyle{true, true}, collation);
    list.appendBatch(names);
    return list.entries();
}

// An unsorted list holding the entries, with the given one current.
inline EntryList cycleOf(const Lines& entries, int current = -1) {
    EntryList list;
    list.appendBatch(entries);
    if (current >= 0)
        list.setCurrent(current);
    return list;
}

// A row of a list-editing table: the list before (its entries and current entry), the action,
// the list after.
struct ListEditCase {
    const char* name;
    std::function<void(EntryList&)> action;
    Lines before;
    int currentBefore;
    Lines after;
    int currentAfter;
};

inline void expectListEdits(std::initializer_list<ListEditCase> cases) {
    for (const ListEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntryList list = cycleOf(c.before, c.currentBefore);
        c.action(list);
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(list.currentIndex(), c.currentAfter);
    }
}

} // namespace rotaplan::testing
