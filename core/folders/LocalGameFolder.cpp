/*
 * Carries out the GameFolder calls for a folder on the local disk. Fixed files are reached by
 * joining the system separator and their names onto path_. Relative file paths are taken from
 * fs::folderPart(path_), checked, and converted to system separators. findFiles matches each part
 * of a path against folder listings that FolderListings makes once per call, so that a name in
 * another letter case is found as the disk spells it.
 */
#include "core/folders/LocalGameFolder.h"

#include "core/folders/GameFiles.h"
#include "core/folders/InterruptedSaveCheck.h"
#include "fs/AsciiCase.h"
#include "fs/DirectorySearch.h"
#include "fs/FileSystem.h"
#include "fs/RangeFile.h"

#include <algorithm>
#include <map>
#include <vector>

namespace rotaplan {

namespace {

// For example, with '/' as separator, "/g/cstrike" becomes "/g/cstrike/mapcycle.txt".
std::string withSeparator(const char* name) { return std::string(1, fs::kSeparator) + name; }

class LocalMapsListing : public MapsListing {
public:
    explicit LocalMapsListing(const std::string& pattern) : search_(pattern) {}

    bool next(std::string& name) override { return search_.next(name); }
    bool isRegularFile() const override { return search_.isRegularFile(); }

private:
    fs::DirectorySearch search_;
};

class LocalFileRanges : public FileRanges {
public:
    explicit LocalFileRanges(const std::string& path) : file_(path) {}

    std::uint64_t size() const override { return file_.size(); }
    std::size_t read(std::uint64_t offset, char* data, std::size_t size) override {
        return file_.read(offset, data, size);
    }
    void prefetch(std::uint64_t offset, std::uint64_t size) override {
        file_.prefetch(offset, size);
    }

private:
    fs::RangeFile file_;
};

// The names in each folder, listed once and kept for the lookups of one call.
class FolderListings {
public:
    // Names by their lowered form; each list sorted.
    using Names = std::map<std::string, std::vector<std::string>>;

    explicit FolderListings(std::string root) : root_(std::move(root)) {}

    // Empty when the folder cannot be listed: a real folder lists "." and ".." at least.
    const Names& names(const std::string& folder) {
        // try_emplace lists a folder only the first time it is asked for, so later paths in the
        // same call reuse the listing.
        auto [at, added] = listings_.try_emplace(folder);
        if (added) {
            // folder is empty or ends with a separator, so the pattern lists that folder's
            // entries.
            fs::DirectorySearch search(root_ + folder + "*");
            for (std::string name; search.next(name);)
                at->second[fs::lowerAscii(name)].push_back(name);
            for (auto& [lowered, names] : at->second)
                std::sort(names.begin(), names.end());
        }
        return at->second;
    }

private:
    std::string root_;
    std::map<std::string, Names> listings_;
};

// The path's parts, each as the folder's listing spells it.
FoundFile find(FolderListings& listings, const std::string& root, const std::string& path) {
    // Starts as Exact and becomes OtherCase once any part had to be respelt.
    FoundFile found{NameMatch::Exact, {}, false, 0};
    std::string folder; // as on the disk, with the system's separators and one at the end
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        std::string part = path.substr(start, end - start);
        // On the first part, folder is empty and the root itself is listed.
        const FolderListings::Names& names = listings.names(folder);
        // A folder that can't be listed: the part is taken as asked, and the status decides.
        if (!names.empty()) {
            const auto same = names.find(fs::lowerAscii(part));
            // No name in any case: the default FoundFile, which is Missing.
            if (same == names.end())
                return {};
            const std::vector<std::string>& spellings = same->second;
            if (std::find(spellings.begin(), spellings.end(), part) == spellings.end()) {
                // Takes the first spelling in byte order; for "Maps" with "MAPS" and "maps" on
                // disk, "MAPS" is used.
                part = spellings.front();
                found.match = NameMatch::OtherCase;
            }
        }
        // found.path keeps '/' for callers, while folder uses the system separator for the disk.
        found.path += part;
        if (end == std::string::npos) {
            // Only the last part's status is checked, and it also settles parts taken as asked
            // from folders that could not be listed.
            const fs::FileStatus status = fs::fileStatus(root + folder + part);
            if (!status.exists)
                return {};
            found.regularFile = status.regularFile;
            found.size = status.size;
            return found;
        }
        found.path += '/';
        folder += part + fs::kSeparator;
        start = end + 1;
    }
}

} // namespace

std::string cycleFilePath(const std::string& folder) { return folder + withSeparator(kCycleFile); }

std::string mapsFolderPath(const std::string& folder) {
    return folder + withSeparator(kMapsFolder);
}

std::string scanFolderPath(const std::string& folder) {
    // The trailing separator lets a mask be appended directly.
    return mapsFolderPath(folder) + fs::kSeparator;
}

bool LocalGameFolder::hasCycleFile() { return fs::isFile(cycleFilePath(path_)); }

bool LocalGameFolder::hasMapsFolder() { return fs::isDirectory(mapsFolderPath(path_)); }

LoadedCycleFile LocalGameFolder::readCycleFile() {
    LoadedCycleFile file;
    // The stamp filled here is what a later save compares against.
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

InterruptedSave LocalGameFolder::interruptedSave(bool restore) {
    // The absolute path is the key, so a relative and an absolute address of the same file find
    // the same copy.
    return checkInterruptedSave(*this, fs::absolutePath(cycleFilePath(path_)), restore);
}

std::unique_ptr<MapsListing> listLocalFolder(const std::string& folder, const std::string& mask) {
    return std::make_unique<LocalMapsListing>(folder + mask);
}

std::string LocalGameFolder::fileName(const std::string& path) const {
    requireFolderRelativePath(path);
    // Separators are replaced only in the appended part, from name.size() - path.size() on, so the
    // root is left as the system spells it.
    std::string name = fs::folderPart(path_) + path;
    std::replace(name.begin() + static_cast<std::ptrdiff_t>(name.size() - path.size()), name.end(),
                 '/', fs::kSeparator);
    return name;
}

std::vector<FoundFile> LocalGameFolder::findFiles(const std::vector<std::string>& paths) {
    // Every path is checked before any lookup, so one bad path throws before anything is searched.
    for (const auto& path : paths)
        requireFolderRelativePath(path);
    const std::string root = fs::folderPart(path_);
    // One set of listings for the whole call is what keeps each folder listed once.
    FolderListings listings(root);
    std::vector<FoundFile> found;
    found.reserve(paths.size());
    for (const auto& path : paths)
        found.push_back(find(listings, root, path));
    return found;
}

std::unique_ptr<FileRanges> LocalGameFolder::openFile(const std::string& path) {
    // fileName checks the path before the file is opened.
    return std::make_unique<LocalFileRanges>(fileName(path));
}

LoadedFile LocalGameFolder::readFile(const std::string& path) {
    LoadedFile file;
    file.bytes = fs::readWholeFile(fileName(path), &file.stamp);
    return file;
}

FileStamp LocalGameFolder::replaceFile(const std::string& path, const ContentPieces& content,
                                       const FileStamp* expected) {
    return fs::replaceFile(fileName(path), content, fs::FileWriter::system(), expected);
}

const LocalFolderOpener& LocalFolderOpener::instance() {
    // A function-local static is created on first use, with thread-safe initialisation, and shared
    // by every caller.
    static const LocalFolderOpener opener;
    return opener;
}

} // namespace rotaplan
