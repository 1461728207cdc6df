#include "ui/BackgroundFolders.h"

#include "core/folders/RemoteAddress.h"
#include "ui/ByteText.h"
#include "ui/WaitForWork.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace rotaplan::ui {

namespace {

// The listing fetched whole on the work's thread, so that reading it costs the window nothing.
class FetchedListing : public MapsListing {
public:
    explicit FetchedListing(MapsListing& listing) {
        std::string name;
        while (listing.next(name))
            entries_.emplace_back(std::move(name), listing.isRegularFile());
    }

    bool next(std::string& name) override {
        if (next_ == entries_.size())
            return false;
        name = entries_[next_].first;
        regular_ = entries_[next_++].second;
        return true;
    }
    bool isRegularFile() const override { return regular_; }

private:
    std::vector<std::pair<std::string, bool>> entries_;
    std::size_t next_ = 0;
    bool regular_ = false;
};

// The folder and the lock that keeps a new call from starting while one the user gave up
// waiting for still runs; both live as long as the last call that uses them.
struct Shared {
    std::unique_ptr<GameFolder> folder;
    std::mutex busy;
};

template <typename Result>
Result runOnWorkThread(const std::shared_ptr<Shared>& shared,
                       std::function<Result(GameFolder&)> call) {
    return waitForResult<Result>(
        QStringLiteral("Обмен данными с %1…").arg(displayText(shared->folder->address())),
        [shared, call = std::move(call)] {
            const std::lock_guard lock(shared->busy);
            return call(*shared->folder);
        },
        [shared] { shared->folder->cancel(); });
}

class BackgroundRanges : public FileRanges {
public:
    BackgroundRanges(std::shared_ptr<Shared> shared, std::shared_ptr<FileRanges> ranges)
        : shared_(std::move(shared)), ranges_(std::move(ranges)) {}

    std::uint64_t size() const override { return ranges_->size(); }
    std::size_t read(std::uint64_t offset, char* data, std::size_t size) override {
        // A read the user gave up waiting for reads into a buffer of its own.
        auto buffer = std::make_shared<std::vector<char>>(size);
        const std::size_t got =
            runOnWorkThread<std::size_t>(shared_, [ranges = ranges_, buffer, offset](GameFolder&) {
                return ranges->read(offset, buffer->data(), buffer->size());
            });
        std::copy_n(buffer->data(), got, data);
        return got;
    }

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<FileRanges> ranges_;
};

class BackgroundGameFolder : public GameFolder {
public:
    explicit BackgroundGameFolder(std::unique_ptr<GameFolder> folder)
        : address_(folder->address()), cycleFileName_(folder->cycleFileName()),
          mapsFolderName_(folder->mapsFolderName()), shared_(std::make_shared<Shared>()) {
        shared_->folder = std::move(folder);
    }

    const std::string& address() const override { return address_; }
    std::string cycleFileName() const override { return cycleFileName_; }
    std::string mapsFolderName() const override { return mapsFolderName_; }
    bool hasCycleFile() override {
        return run<bool>([](GameFolder& folder) { return folder.hasCycleFile(); });
    }
    bool hasMapsFolder() override {
        return run<bool>([](GameFolder& folder) { return folder.hasMapsFolder(); });
    }
    LoadedCycleFile readCycleFile() override {
        return run<LoadedCycleFile>([](GameFolder& folder) { return folder.readCycleFile(); });
    }
    FileStamp replaceCycleFile(const ContentPieces& content, const FileStamp* expected) override {
        return replace(content, expected,
                       [](GameFolder& folder, const ContentPieces& whole, const FileStamp* stamp) {
                           return folder.replaceCycleFile(whole, stamp);
                       });
    }
    std::unique_ptr<MapsListing> listMaps(const std::string& mask) override {
        return run<std::unique_ptr<MapsListing>>(
            [mask](GameFolder& folder) -> std::unique_ptr<MapsListing> {
                return std::make_unique<FetchedListing>(*folder.listMaps(mask));
            });
    }
    InterruptedSave interruptedSave(bool restore) override {
        return run<InterruptedSave>(
            [restore](GameFolder& folder) { return folder.interruptedSave(restore); });
    }
    std::string fileName(const std::string& path) const override {
        return shared_->folder->fileName(path);
    }
    std::vector<FoundFile> findFiles(const std::vector<std::string>& paths) override {
        return run<std::vector<FoundFile>>(
            [paths](GameFolder& folder) { return folder.findFiles(paths); });
    }
    std::unique_ptr<FileRanges> openFile(const std::string& path) override {
        return std::make_unique<BackgroundRanges>(
            shared_, run<std::unique_ptr<FileRanges>>(
                         [path](GameFolder& folder) { return folder.openFile(path); }));
    }
    LoadedFile readFile(const std::string& path) override {
        return run<LoadedFile>([path](GameFolder& folder) { return folder.readFile(path); });
    }
    FileStamp replaceFile(const std::string& path, const ContentPieces& content,
                          const FileStamp* expected) override {
        return replace(
            content, expected,
            [path](GameFolder& folder, const ContentPieces& whole, const FileStamp* stamp) {
                return folder.replaceFile(path, whole, stamp);
            });
    }
    void cancel() override { shared_->folder->cancel(); }

private:
    template <typename Result> Result run(std::function<Result(GameFolder&)> call) {
        return runOnWorkThread<Result>(shared_, std::move(call));
    }

    // The content taken whole here, since what it comes from belongs to this thread, and the
    // stamp copied, for a save that may outlive the caller's wait.
    template <typename Save>
    FileStamp replace(const ContentPieces& content, const FileStamp* expected, Save save) {
        std::string bytes;
        content([&bytes](std::string_view piece) {
            bytes += piece;
            return true;
        });
        std::optional<FileStamp> stamp;
        if (expected)
            stamp = *expected;
        return run<FileStamp>([bytes = std::move(bytes), stamp, save](GameFolder& folder) {
            return save(
                folder, [&bytes](const PutPiece& put) { return put(bytes); },
                stamp ? &*stamp : nullptr);
        });
    }

    const std::string address_;
    const std::string cycleFileName_;
    const std::string mapsFolderName_;
    std::shared_ptr<Shared> shared_;
};

} // namespace

std::unique_ptr<GameFolder> BackgroundFolderOpener::open(const std::string& address) const {
    // Opened on a thread of its own, the folder is already off the window's: its calls run
    // there, and its questions go to the window's thread as they would from any work.
    if (!parseRemoteAddress(address) || QThread::currentThread() != qApp->thread())
        return opener_->open(address);
    // A connection the user gave up waiting for ends on its own: nothing can cut it short yet.
    return std::make_unique<BackgroundGameFolder>(waitForResult<std::unique_ptr<GameFolder>>(
        QStringLiteral("Соединение с %1…").arg(displayText(address)),
        [opener = opener_, address] { return opener->open(address); }, [] {}));
}

} // namespace rotaplan::ui
