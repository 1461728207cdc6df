#pragma once

#include "EntryList.h"
#include "PlatformError.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Map names de_map_0, de_map_1, ...: a long cycle whose every line differs.
inline Lines numberedMaps(int count) {
    Lines names;
    for (int i = 0; i < count; ++i)
        names.push_back("de_map_" + std::to_string(i));
    return names;
}

// An unsorted list holding the entries, with the given one current.
inline EntryList cycleOf(const Lines& entries, int current = -1) {
    EntryList list;
    list.appendBatch(entries);
    if (current >= 0)
        list.setCurrent(current);
    return list;
}

} // namespace rotaplan::testing
