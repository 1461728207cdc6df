#include "GameFolder.h"

#include "FileSystem.h"

namespace rotaplan {

namespace {

std::string withSeparator(const char* name) { return std::string(1, fs::kSeparator) + name; }

} // namespace

std::string cycleFilePath(const std::string& folder) {
    return folder + withSeparator("mapcycle.txt");
}

std::string mapsFolderPath(const std::string& folder) { return folder + withSeparator("maps"); }

std::string scanFolderPath(const std::string& folder) {
    return mapsFolderPath(folder) + fs::kSeparator;
}

bool isGameFolder(const std::string& folder) {
    const std::string suffix = "cstrike";
    if (folder.size() < suffix.size() ||
        folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return fs::isFile(cycleFilePath(folder)) && fs::isDirectory(mapsFolderPath(folder));
}

} // namespace rotaplan
