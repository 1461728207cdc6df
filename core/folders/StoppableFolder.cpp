/*
 * Wraps a game folder, its listings and its opened files so that each call first checks a shared
 * stop flag and throws OperationCancelled once it is set. The flag is held by reference, so its
 * owner must outlive the folder and every listing or file it hands out. Calls that only name
 * things (address, file names) and cancel pass through without the check.
 */
#include "core/folders/StoppableFolder.h"

namespace rotaplan {

namespace {

// The flag is read once, before the call; a stop set after this point lets the call run to its
// end.
void goOn(const std::atomic<bool>& stop) {
    if (stop)
        throw OperationCancelled();
}

class StoppableListing : public MapsListing {
public:
    StoppableListing(std::unique_ptr<MapsListing> listing, const std::atomic<bool>& stop)
        : listing_(std::move(listing)), stop_(stop) {}

    // Each step of a listing is checked, so a long listing ends between two names.
    bool next(std::string& name) override {
        goOn(stop_);
        return listing_->next(name);
    }
    // This only reports on the name already fetched, so it is not checked.
    bool isRegularFile() const override { return listing_->isRegularFile(); }

private:
    std::unique_ptr<MapsListing> listing_;
    const std::atomic<bool>& stop_;
};

class StoppableRanges : public FileRanges {
public:
    StoppableRanges(std::unique_ptr<FileRanges> ranges, const std::atomic<bool>& stop)
        : ranges_(std::move(ranges)), stop_(stop) {}

    std::uint64_t size() const override { return ranges_->size(); }
    std::size_t read(std::uint64_t offset, char* data, std::size_t size) override {
        goOn(stop_);
        return ranges_->read(offset, data, size);
    }
    void prefetch(std::uint64_t offset, std::uint64_t size) override {
        goOn(stop_);
        ranges_->prefetch(offset, size);
    }

private:
    std::unique_ptr<FileRanges> ranges_;
    const std::atomic<bool>& stop_;
};

} // namespace

// Qualified so that this member named goOn calls the free function and not itself.
void StoppableFolder::goOn() const { rotaplan::goOn(stop_); }

bool StoppableFolder::hasCycleFile() {
    goOn();
    return folder_->hasCycleFile();
}

bool StoppableFolder::hasMapsFolder() {
    goOn();
    return folder_->hasMapsFolder();
}

LoadedCycleFile StoppableFolder::readCycleFile() {
    goOn();
    return folder_->readCycleFile();
}

FileStamp StoppableFolder::replaceCycleFile(const ContentPieces& content,
                                            const FileStamp* expected) {
    goOn();
    return folder_->replaceCycleFile(content, expected);
}

std::unique_ptr<MapsListing> StoppableFolder::listMaps(const std::string& mask) {
    goOn();
    return std::make_unique<StoppableListing>(folder_->listMaps(mask), stop_);
}

InterruptedSave StoppableFolder::interruptedSave(bool restore) {
    goOn();
    return folder_->interruptedSave(restore);
}

std::vector<FoundFile> StoppableFolder::findFiles(const std::vector<std::string>& paths) {
    goOn();
    return folder_->findFiles(paths);
}

std::unique_ptr<FileRanges> StoppableFolder::openFile(const std::string& path) {
    goOn();
    // A stop set while the file opens does not undo the open; the wrapper then refuses its first
    // read or prefetch.
    return std::make_unique<StoppableRanges>(folder_->openFile(path), stop_);
}

LoadedFile StoppableFolder::readFile(const std::string& path) {
    goOn();
    return folder_->readFile(path);
}

FileStamp StoppableFolder::replaceFile(const std::string& path, const ContentPieces& content,
                                       const FileStamp* expected) {
    goOn();
    return folder_->replaceFile(path, content, expected);
}

} // namespace rotaplan
