#pragma once

#include "core/editor/CycleList.h"
#include "core/folders/LocalGameFolder.h"
#include "fs/FileIo.h"

#include <string>

namespace rotaplan::testing {

// The cycle file's load and save on any file, not only a game folder's mapcycle.txt.
inline void loadCycleFile(EntryList& cycle, const std::string& path) {
    fillCycleList(cycle, fs::readWholeFile(path));
}

inline void saveCycleFile(const EntryList& cycle, const std::string& path) {
    fs::replaceFile(path, cycleContent(cycle));
}

inline bool isGameFolder(const std::string& path) {
    LocalGameFolder folder(path);
    return rotaplan::isGameFolder(folder);
}

} // namespace rotaplan::testing
