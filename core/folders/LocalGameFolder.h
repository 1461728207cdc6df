#pragma once

#include "core/folders/GameFolder.h"

#include <memory>
#include <string>

namespace rotaplan {

// Paths inside a local game folder: the folder text followed by a fixed literal, nothing added,
// removed or tested.
std::string cycleFilePath(const std::string& folder);
std::string mapsFolderPath(const std::string& folder);
std::string scanFolderPath(const std::string& folder);

// A game folder on this computer's own disks.
class LocalGameFolder : public GameFolder {
public:
    explicit LocalGameFolder(std::string path) : path_(std::move(path)) {}

    const std::string& address() const override { return path_; }
    std::string cycleFileName() const override { return cycleFilePath(path_); }
    std::string mapsFolderName() const override { return mapsFolderPath(path_); }
    bool hasCycleFile() override;
    bool hasMapsFolder() override;
    LoadedCycleFile readCycleFile() override;
    FileStamp replaceCycleFile(const ContentPieces& content, const FileStamp* expected) override;
    std::unique_ptr<MapsListing> listMaps(const std::string& mask) override;
    InterruptedSave interruptedSave(bool restore) override;
    std::string fileName(const std::string& path) const override;
    std::vector<FoundFile> findFiles(const std::vector<std::string>& paths) override;
    std::unique_ptr<FileRanges> openFile(const std::string& path) override;
    LoadedFile readFile(const std::string& path) override;
    FileStamp replaceFile(const std::string& path, const ContentPieces& content,
                          const FileStamp* expected) override;

private:
    std::string path_;
};

// The entries of a local folder that match a mask; the folder text ends with a separator.
std::unique_ptr<MapsListing> listLocalFolder(const std::string& folder, const std::string& mask);

// Opens every address as a local folder.
class LocalFolderOpener : public GameFolderOpener {
public:
    std::unique_ptr<GameFolder> open(const std::string& address) const override {
        return std::make_unique<LocalGameFolder>(address);
    }

    static const LocalFolderOpener& instance();
};

} // namespace rotaplan
