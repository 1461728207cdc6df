#include "remote/ftp/FtpGameFolder.h"

#include "fs/AccessError.h"
#include "fs/AsciiCase.h"
#include "fs/MaskMatch.h"
#include "remote/common/SizeMismatch.h"
#include "remote/ftp/FtpConnection.h"
#include "remote/ftp/FtpSave.h"

#include <map>

namespace rotaplan::ftp {

namespace {

constexpr const char* kCycleFile = "mapcycle.txt";
constexpr const char* kMapsFolder = "maps";
using Operation = remote::OperationClock::Operation;

// Whether the listing tells what the entry is: a link or a name alone takes another question.
bool kindListed(const ListedEntry& entry) {
    return entry.type != ListedEntry::Type::Link && entry.type != ListedEntry::Type::Unknown;
}

// The kind of an entry the listing could not tell: a file answers SIZE, a folder does not.
bool isRegular(FtpConnection& connection, const ListedEntry& entry, const std::string& path,
               const std::string& shownName) {
    if (kindListed(entry))
        return entry.type == ListedEntry::Type::File;
    return connection.statFile(path, shownName).has_value();
}

class FtpMapsListing : public MapsListing {
public:
    FtpMapsListing(FtpConnection& connection, std::string folder, std::string shownName,
                   std::vector<ListedEntry> entries)
        : connection_(connection), folder_(std::move(folder)), shownName_(std::move(shownName)),
          entries_(std::move(entries)) {}

    bool next(std::string& name) override {
        if (next_ >= entries_.size())
            return false;
        name = entries_[next_++].name;
        return true;
    }

    bool isRegularFile() const override {
        if (next_ == 0)
            return false;
        const ListedEntry& entry = entries_[next_ - 1];
        return isRegular(connection_, entry, remotePath(folder_, entry.name),
                         shownName_ + "/" + entry.name);
    }

private:
    FtpConnection& connection_;
    std::string folder_;
    std::string shownName_;
    std::vector<ListedEntry> entries_;
    std::size_t next_ = 0;
};

// The entries of each folder asked about, by its path relative to the folder that holds the game
// folder, each folder listed once per batch.
class Listings {
public:
    Listings(FtpConnection& connection, std::string root, std::string shownRoot)
        : connection_(connection), root_(std::move(root)), shownRoot_(std::move(shownRoot)) {}

    const std::vector<ListedEntry>& of(const std::string& folder) {
        auto [at, added] = listed_.try_emplace(folder);
        if (!added)
            return at->second;
        try {
            at->second = connection_.list(folder.empty() ? root_ : remotePath(root_, folder),
                                          folder.empty() ? shownRoot_ : shownRoot_ + "/" + folder,
                                          [](std::string_view) { return true; });
        } catch (const AccessError&) {
            // A folder the server refuses to list holds nothing found; a lost server is an error.
            if (!connection_.lastRefused())
                throw;
        }
        return at->second;
    }

private:
    FtpConnection& connection_;
    std::string root_;
    std::string shownRoot_;
    std::map<std::string, std::vector<ListedEntry>> listed_;
};

FoundFile findFile(FtpConnection& connection, Listings& listings, const std::string& root,
                   const std::string& path, const std::string& shownName) {
    std::string actual;
    bool otherCase = false;
    ListedEntry last;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string wanted = path.substr(start, end - start);
        const ListedEntry* spelled = nullptr;
        for (const ListedEntry& entry : listings.of(actual)) {
            if (entry.name == wanted ||
                (spelled == nullptr && fs::equalIgnoringAsciiCase(entry.name, wanted)))
                spelled = &entry;
        }
        if (spelled == nullptr)
            return {};
        otherCase = otherCase || spelled->name != wanted;
        actual += (actual.empty() ? "" : "/") + spelled->name;
        last = *spelled;
        start = end + 1;
    }
    FoundFile found{otherCase ? NameMatch::OtherCase : NameMatch::Exact, actual, false, 0};
    if (!kindListed(last)) {
        if (const auto file = connection.statFile(remotePath(root, actual), shownName)) {
            found.regularFile = true;
            found.size = file->size;
        }
    } else {
        found.regularFile = last.type == ListedEntry::Type::File;
        found.size = last.size.value_or(0);
    }
    return found;
}

class FtpFileRanges : public FileRanges {
public:
    FtpFileRanges(FtpConnection& connection, std::string path, std::string shownName)
        : connection_(connection), path_(std::move(path)), shownName_(std::move(shownName)) {
        const std::optional<RemoteFile> file = connection_.statFile(path_, shownName_);
        if (!file)
            throw AccessError("Cannot open file \"" + shownName_ + "\". " +
                              (connection_.lastError().empty() ? "It is not a regular file"
                                                               : connection_.lastError()));
        size_ = file->size;
    }

    std::uint64_t size() const override { return size_; }

    std::size_t read(std::uint64_t offset, char* data, std::size_t size) override {
        if (offset >= size_ || size == 0)
            return 0;
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
        const Operation operation(connection_.clock());
        const std::string bytes = connection_.downloadRange(path_, shownName_, offset, wanted);
        if (bytes.size() < wanted)
            throw AccessError("Cannot read file \"" + shownName_ + "\". " +
                              remote::sentFewerBytes(offset + bytes.size(), size_));
        std::copy(bytes.begin(), bytes.end(), data);
        return bytes.size();
    }

private:
    FtpConnection& connection_;
    std::string path_;
    std::string shownName_;
    std::uint64_t size_ = 0;
};

} // namespace

FtpGameFolder::FtpGameFolder(std::string address, RemoteAddress remote, Prompter& prompter,
                             FtpOptions options)
    : address_(std::move(address)), remote_(std::move(remote)), clock_(options.stallLimit),
      connection_(std::make_unique<FtpConnection>(address_, remote_, prompter, std::move(options),
                                                  clock_)) {}

FtpGameFolder::~FtpGameFolder() = default;

std::string FtpGameFolder::cycleFileName() const { return address_ + "/" + kCycleFile; }

std::string FtpGameFolder::mapsFolderName() const { return address_ + "/" + kMapsFolder; }

std::string FtpGameFolder::pathOf(const char* name) const { return remotePath(remote_.path, name); }

std::string FtpGameFolder::rootPath() const {
    const std::size_t cut = remote_.path.find_last_of('/');
    if (cut == std::string::npos)
        return {};
    return cut == 0 ? "/" : remote_.path.substr(0, cut);
}

FtpConnection& FtpGameFolder::connection() {
    connection_->resetCancel();
    return *connection_;
}

void FtpGameFolder::cancel() { connection_->cancel(); }

bool FtpGameFolder::hasCycleFile() {
    const Operation operation(clock_);
    FtpConnection& ftp = connection();
    if (ftp.statFile(pathOf(kCycleFile), cycleFileName()))
        return true;
    dealWithLeftovers(ftp, {remote_.path, kCycleFile, cycleFileName()});
    return ftp.statFile(pathOf(kCycleFile), cycleFileName()).has_value();
}

bool FtpGameFolder::hasMapsFolder() {
    const Operation operation(clock_);
    return connection().isFolder(pathOf(kMapsFolder), mapsFolderName());
}

LoadedCycleFile FtpGameFolder::readCycleFile() {
    const Operation operation(clock_);
    FtpConnection& ftp = connection();
    const std::string shown = cycleFileName();
    const std::optional<RemoteFile> file = ftp.statFile(pathOf(kCycleFile), shown);
    if (!file)
        throw AccessError("Cannot open file \"" + shown + "\". " +
                          (ftp.lastError().empty() ? "It is not a regular file" : ftp.lastError()));
    LoadedCycleFile loaded;
    loaded.stamp = stampOf(*file);
    loaded.bytes = ftp.download(pathOf(kCycleFile), shown, file->size);
    return loaded;
}

FileStamp FtpGameFolder::replaceCycleFile(const ContentPieces& content, const FileStamp* expected) {
    const Operation operation(clock_);
    return replaceRemoteFile(connection(), {remote_.path, kCycleFile, cycleFileName()}, content,
                             expected);
}

std::unique_ptr<MapsListing> FtpGameFolder::listMaps(const std::string& mask) {
    const Operation operation(clock_);
    FtpConnection& ftp = connection();
    const std::string folder = pathOf(kMapsFolder);
    std::vector<ListedEntry> entries =
        ftp.list(folder, mapsFolderName(),
                 [&](std::string_view name) { return fs::matchesMask(name, mask); });
    return std::make_unique<FtpMapsListing>(ftp, folder, mapsFolderName(), std::move(entries));
}

std::string FtpGameFolder::fileName(const std::string& path) const {
    requireFolderRelativePath(path);
    return address_.substr(0, address_.find_last_of('/') + 1) + path;
}

std::vector<FoundFile> FtpGameFolder::findFiles(const std::vector<std::string>& paths) {
    const Operation operation(clock_);
    FtpConnection& ftp = connection();
    Listings listings(ftp, rootPath(), address_.substr(0, address_.rfind('/')));
    std::vector<FoundFile> found;
    found.reserve(paths.size());
    for (const std::string& path : paths) {
        requireFolderRelativePath(path);
        found.push_back(findFile(ftp, listings, rootPath(), path, fileName(path)));
    }
    return found;
}

std::unique_ptr<FileRanges> FtpGameFolder::openFile(const std::string& path) {
    const Operation operation(clock_);
    requireFolderRelativePath(path);
    return std::make_unique<FtpFileRanges>(connection(), remotePath(rootPath(), path),
                                           fileName(path));
}

} // namespace rotaplan::ftp
