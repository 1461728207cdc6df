#pragma once

#include "fs/AccessError.h"
#include "fs/DirectorySearch.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The line break a settings file written anew gets: the system's own, CRLF on Windows.
#ifdef _WIN32
#define NEW_BREAK "\r\n"
#else
#define NEW_BREAK "\n"
#endif

namespace rotaplan::testing {

// The message of the AccessError the action throws, or "<nothing thrown>".
inline std::string thrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const AccessError& error) {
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

} // namespace rotaplan::testing
