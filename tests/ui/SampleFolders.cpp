/*
 * Builds the sample tree described in the header inside a temporary folder, and gives roots that
 * point into it.
 */
#include "tests/ui/SampleFolders.h"

#include <filesystem>

namespace rotaplan::testing {

SampleFolders::SampleFolders() : gameFolder(dir.copyExampleGameFolder()) {
    for (const char* folder : {"Desktop/Maps/Asia", "Desktop/Maps/Europe", "Desktop/Notes",
                               "Desktop/.trash", "home/docs", "home/.config/steam"})
        std::filesystem::create_directories(dir.path() / folder);
    writeBytes(path("Desktop/readme.txt"), "not a folder");
}

ui::FolderRoots SampleFolders::roots() const {
    return {{"Desktop", path("Desktop")},
            {"user", path("home")},
            {{"/", "/"}, {"data", dir.str() + "/"}}};
}

} // namespace rotaplan::testing
