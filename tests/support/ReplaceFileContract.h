#pragma once

#include "core/folders/GameFiles.h"
#include "core/folders/GameFolder.h"
#include "fs/AccessError.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rotaplan::testing {

// What every game folder promises of readFile and replaceFile, whatever reaches it: a file made
// where there was none, replaced over the stamp it was read with and left alone once another
// program changed it, and nothing else left in its folder. `mapsFolder` is the folder's maps
// folder on this machine.
inline void expectFilesReplacedSafely(GameFolder& folder, const std::string& mapsFolder) {
    const std::string path = gameFolderName(folder) + "/" + mapsFolderFile("de_r.res");
    const std::string onDisk = mapsFolder + "/de_r.res";
    auto replace = [&](const std::string& content, const FileStamp* expected) {
        return folder.replaceFile(
            path, [&](const PutPiece& put) { return put(content); }, expected);
    };
    const std::vector<std::string> namesBefore = folderNames(mapsFolder);
    const FileStamp missing;
    const FileStamp made = replace("de_r.wad\r\n", &missing);
    EXPECT_EQ(readBytes(onDisk), "de_r.wad\r\n");

    const LoadedFile loaded = folder.readFile(path);
    EXPECT_EQ(loaded.bytes, "de_r.wad\r\n");
    EXPECT_EQ(loaded.stamp, made);
    const FileStamp replaced = replace("de_r.wad\r\ngfx/env/skyup.tga\r\n", &loaded.stamp);
    EXPECT_EQ(readBytes(onDisk), "de_r.wad\r\ngfx/env/skyup.tga\r\n");
    EXPECT_EQ(folder.readFile(path).stamp, replaced);

    EXPECT_THROW(replace("other\r\n", &loaded.stamp), FileChanged) << "written since the read";
    EXPECT_THROW(replace("other\r\n", &missing), FileChanged) << "made since it was missing";
    EXPECT_EQ(readBytes(onDisk), "de_r.wad\r\ngfx/env/skyup.tga\r\n");

    std::vector<std::string> namesAfter = namesBefore;
    namesAfter.push_back("de_r.res");
    std::sort(namesAfter.begin(), namesAfter.end());
    EXPECT_EQ(folderNames(mapsFolder), namesAfter) << "nothing left beside it";
    EXPECT_THROW(folder.readFile(gameFolderName(folder) + "/" + mapsFolderFile("gone.res")),
                 AccessError);
}

} // namespace rotaplan::testing
