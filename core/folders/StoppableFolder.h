#pragma once

#include "core/folders/GameFolder.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan {

// A game folder for work that may be called off: once `stop` is set, each call into it, into a
// file it opened or into a listing it gave fails with OperationCancelled before it starts. Work
// on a thread of its own then ends at its next call into the folder; a call under way ends as it
// would.
class StoppableFolder : public GameFolder {
public:
    StoppableFolder(std::unique_ptr<GameFolder> folder, const std::atomic<bool>& stop)
        : folder_(std::move(folder)), stop_(stop) {}

    const std::string& address() const override { return folder_->address(); }
    std::string cycleFileName() const override { return folder_->cycleFileName(); }
    std::string mapsFolderName() const override { return folder_->mapsFolderName(); }
    bool hasCycleFile() override;
    bool hasMapsFolder() override;
    LoadedCycleFile readCycleFile() override;
    FileStamp replaceCycleFile(const ContentPieces& content, const FileStamp* expected) override;
    std::unique_ptr<MapsListing> listMaps(const std::string& mask) override;
    InterruptedSave interruptedSave(bool restore) override;
    std::string fileName(const std::string& path) const override { return folder_->fileName(path); }
    std::vector<FoundFile> findFiles(const std::vector<std::string>& paths) override;
    std::unique_ptr<FileRanges> openFile(const std::string& path) override;
    LoadedFile readFile(const std::string& path) override;
    FileStamp replaceFile(const std::string& path, const ContentPieces& content,
                          const FileStamp* expected) override;
    void cancel() override { folder_->cancel(); }

private:
    void goOn() const;

    std::unique_ptr<GameFolder> folder_;
    const std::atomic<bool>& stop_;
};

} // namespace rotaplan
