/*
 * Backs a game folder with the local disk. Paths are the folder text joined to fixed names by the
 * platform separator; reading and replacing mapcycle.txt go to the fs functions, and the maps
 * listing wraps a DirectorySearch over the scan folder joined with the mask.
 */
#include "LocalGameFolder.h"

#include "DirectorySearch.h"
#include "FileSystem.h"
#include "InterruptedSave.h"

namespace rotaplan {

namespace {

// Puts the separator before the name, so that a folder "x" gives "x", the separator, then
// "mapcycle.txt".
std::string withSeparator(const char* name) { return std::string(1, fs::kSeparator) + name; }

class LocalMapsListing : public MapsListing {
public:
    explicit LocalMapsListing(const std::string& pattern) : search_(pattern) {}

    bool next(std::string& name) override { return search_.next(name); }
    bool isRegularFile() const override { return search_.isRegularFile(); }

private:
    fs::DirectorySearch search_;
};

} // namespace

std::string cycleFilePath(const std::string& folder) {
    return folder + withSeparator("mapcycle.txt");
}

std::string mapsFolderPath(const std::string& folder) { return folder + withSeparator("maps"); }

// The trailing separator lets a mask be appended directly, so listMaps with kMapMask searches the
// maps folder, the separator, then "*.bsp".
std::string scanFolderPath(const std::string& folder) {
    return mapsFolderPath(folder) + fs::kSeparator;
}

bool LocalGameFolder::hasCycleFile() { return fs::isFile(cycleFilePath(path_)); }

bool LocalGameFolder::hasMapsFolder() { return fs::isDirectory(mapsFolderPath(path_)); }

LoadedCycleFile LocalGameFolder::readCycleFile() {
    LoadedCycleFile file;
    file.bytes = fs::readWholeFile(cycleFilePath(path_), &file.stamp);
    return file;
}

FileStamp LocalGameFolder::replaceCycleFile(const ContentPieces& content,
                                            const FileStamp* expected) {
    return fs::replaceFile(cycleFilePath(path_), content, fs::FileWriter::system(), expected);
}

std::unique_ptr<MapsListing> LocalGameFolder::listMaps(const std::string& mask) {
    return listLocalFolder(scanFolderPath(path_), mask);
}

// With restore false the left file is only inspected; with true it is put back, and the state
// tells which happened. Saved reports nothing, ChangedSince reports the copy without either state,
// and only AsTheWriteLeftIt reaches the end.
InterruptedSave LocalGameFolder::interruptedSave(bool restore) {
    const std::string path = cycleFilePath(path_);
    const std::optional<fs::InterruptedSave> left = fs::findInterruptedSave(path);
    if (!left)
        return {};
    using State = InterruptedSave::State;
    switch (restore ? fs::restoreInterruptedSave(path, *left) : fs::leftFileState(path, *left)) {
    case fs::LeftFile::Saved:
        return {};
    case fs::LeftFile::ChangedSince:
        return {State::ChangedSince, left->copyPath};
    case fs::LeftFile::AsTheWriteLeftIt:
        break;
    }
    return {restore ? State::Restored : State::PartWritten, left->copyPath};
}

std::unique_ptr<MapsListing> listLocalFolder(const std::string& folder, const std::string& mask) {
    return std::make_unique<LocalMapsListing>(folder + mask);
}

// Made once on the first call and shared by every later caller.
const LocalFolderOpener& LocalFolderOpener::instance() {
    static const LocalFolderOpener opener;
    return opener;
}

} // namespace rotaplan
