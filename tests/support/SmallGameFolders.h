#pragma once

#include "tests/support/MapFileWriter.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rotaplan::testing {

// Small game folders in a temporary folder, which is the current folder meanwhile, so that
// the check names their files as cstrike/mapcycle.txt.
class SmallGameFolders : public ::testing::Test {
protected:
    TempDir dir;
    ScopedCurrentDir inside{dir.str()};
    const std::string cyclePath = dir.file("cstrike/mapcycle.txt");

    // The folder with its mapcycle.txt, and a sound map file in maps for each file name.
    void makeGameFolder(const std::string& cycle, const std::vector<std::string>& mapFiles,
                        const std::string& folder = "cstrike") {
        std::filesystem::create_directories(dir.path() / folder / "maps");
        writeBytes(dir.file(folder + "/mapcycle.txt"), cycle);
        for (const auto& file : mapFiles)
            writeBytes(dir.file(folder + "/maps/" + file), mapFileBytes({}));
    }

    // A file at `path` below the temporary folder, and the folders it lies in.
    void putFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(path)).parent_path());
        writeBytes(dir.file(path), bytes);
    }
};

} // namespace rotaplan::testing
