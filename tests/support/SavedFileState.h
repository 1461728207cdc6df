#pragma once

// What a save left, on one line, so that a table of cases can name it: the file's content, its
// owner, group and mode, its extended attributes, whether it is still the same file (written in
// place) or a new one (renamed over it), and what lies beside it.

#include "core/rotation/CycleFile.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

namespace rotaplan::testing {

// The rotation before and after a save, and the word the state line gives each.
inline const std::vector<std::string> kOldEntries = {"de_dust2", "cs_office"};
inline const std::vector<std::string> kNewEntries = {"de_inferno", "de_nuke", "cs_italy"};

inline std::string nameContent(const std::string& bytes) {
    if (bytes == joinCycleText(kOldEntries))
        return "old";
    return bytes == joinCycleText(kNewEntries) ? "new" : "other";
}

inline std::vector<std::string> attributeNamesOf(const std::string& path) {
    std::vector<std::string> names;
    char list[4096];
    const ssize_t size = ::llistxattr(path.c_str(), list, sizeof list);
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(names.back().size()) + 1)
        names.emplace_back(list + at);
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string attributeOf(const std::string& path, const std::string& name) {
    char value[4096];
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
    return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

// "<content> <owner>:<group> <mode> [attributes] <renamed|in place> | <names in the folder>",
// with the content named by `nameContent`, the ids by `nameId`, and the file compared with the
// inode it had before.
inline std::string savedFileState(const std::string& folder, const std::string& path, ino_t before,
                                  const std::function<std::string(const std::string&)>& nameContent,
                                  const std::function<std::string(unsigned)>& nameId) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "<missing>";
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
    std::string state = nameContent(readBytes(path)) + " " + nameId(st.st_uid) + ":" +
                        nameId(st.st_gid) + " " + mode;
    for (const std::string& name : attributeNamesOf(path))
        state += " " + name;
    state += st.st_ino == before ? " in place |" : " renamed |";
    for (const std::string& name : folderNames(folder))
        state += " " + name;
    return state;
}

} // namespace rotaplan::testing
