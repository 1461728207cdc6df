/*
 * Implements a game folder on an FTP server through one FtpConnection. Each public call first
 * opens an Operation on the folder's clock, which bounds the connection's requests, and takes the
 * connection through connection(), which clears any earlier cancel. A read asks for the file's
 * size and time, then downloads that many bytes. Saves go through replaceRemoteFile on the target
 * path. findFiles matches each path's spelling against folder listings taken once per call, and
 * asks the server only about entries whose kind the listing left open.
 */
#include "remote/ftp/FtpGameFolder.h"

#include "fs/AccessError.h"
#include "fs/MaskMatch.h"
#include "remote/common/SizeMismatch.h"
#include "remote/common/SpelledPath.h"
#include "remote/ftp/FtpConnection.h"
#include "remote/ftp/FtpSave.h"

#include <map>

namespace rotaplan::ftp {

namespace {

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
    // statFile gives nothing when the path is no file, so each link or bare name costs one request
    // and a link to a folder counts as not regular.
    return connection.statFile(path, shownName).has_value();
}

// Hands out the listed names in the server's order. The kind of an entry is looked up only when
// isRegularFile is called, for the name next() returned last.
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
        // Before the first next() there is no current entry to judge.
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

// The entries of each folder asked about, by its path on the server, each folder listed once per
// batch.
class Listings {
public:
    Listings(FtpConnection& connection, const remote::RemoteFolderPaths& paths)
        : connection_(connection), paths_(paths) {}

    const std::vector<ListedEntry>& of(const std::string& folder) {
        // try_emplace leaves an empty list in place first, so a folder the server refuses stays
        // recorded as empty and is not asked for again in the same batch.
        auto [at, added] = listed_.try_emplace(folder);
        if (!added)
            return at->second;
        try {
            at->second = connection_.list(folder, paths_.shownFolder(folder),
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
    const remote::RemoteFolderPaths& paths_;
    std::map<std::string, std::vector<ListedEntry>> listed_;
};

// Resolves one path from the root through cached listings, allowing a name that differs only in
// case. A path that cannot be matched gives a default FoundFile.
FoundFile findFile(FtpConnection& connection, Listings& listings, const std::string& root,
                   const std::string& path, const std::string& shownName) {
    const auto spelled = remote::spelledPath<ListedEntry>(
        root, path,
        [&](const std::string& folder) -> const std::vector<ListedEntry>& {
            return listings.of(folder);
        },
        [](const ListedEntry& entry) -> std::string_view { return entry.name; });
    if (!spelled)
        return {};
    const ListedEntry& last = *spelled->entry;
    FoundFile found{spelled->otherCase ? NameMatch::OtherCase : NameMatch::Exact, spelled->path,
                    false, 0};
    // A link or a bare name says nothing of its kind or size, so the server is asked; a folder
    // leaves regularFile false and size 0.
    if (!kindListed(last)) {
        if (const auto file = connection.statFile(remotePath(root, spelled->path), shownName)) {
            found.regularFile = true;
            found.size = file->size;
        }
    } else {
        found.regularFile = last.type == ListedEntry::Type::File;
        // A listing without a size gives 0 rather than failing.
        found.size = last.size.value_or(0);
    }
    return found;
}

class FtpFileRanges : public FileRanges {
public:
    FtpFileRanges(FtpConnection& connection, std::string path, std::string shownName)
        : connection_(connection), path_(std::move(path)), shownName_(std::move(shownName)) {
        // The size is taken once, when the file is opened; reads are clamped to it even if the
        // file changes on the server.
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
        // For a size_ of 100, a read of 50 bytes at offset 90 asks the server for 10.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
        // Each read gets its own Operation, since reads come after openFile's Operation has ended.
        const Operation operation(connection_.clock());
        const std::string bytes = connection_.downloadRange(path_, shownName_, offset, wanted);
        // A short answer is an error, naming how far the bytes reached against the size known at
        // open; data must have room for `size` bytes.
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

// Members are made in their declared order, so clock_ reads options.stallLimit before connection_
// takes the moved options, and paths_ and clock_ exist before the connection refers to them.
FtpGameFolder::FtpGameFolder(std::string address, const RemoteAddress& remote, Prompter& prompter,
                             FtpOptions options)
    : paths_(std::move(address), remote.path), clock_(options.stallLimit),
      connection_(std::make_unique<FtpConnection>(paths_.address(), remote, prompter,
                                                  std::move(options), clock_)) {}

FtpGameFolder::~FtpGameFolder() = default;

FtpConnection& FtpGameFolder::connection() {
    // A cancel() that arrives between calls is dropped here; it only ends the call under way.
    connection_->resetCancel();
    return *connection_;
}

void FtpGameFolder::cancel() { connection_->cancel(); }

bool FtpGameFolder::hasCycleFile() {
    const Operation operation(clock_);
    FtpConnection& ftp = connection();
    if (ftp.statFile(paths_.cycleFile(), cycleFileName()))
        return true;
    // A missing cycle file gets one more look after dealWithLeftovers has handled the save target.
    dealWithLeftovers(ftp, paths_.cycleFileTarget());
    return ftp.statFile(paths_.cycleFile(), cycleFileName()).has_value();
}

bool FtpGameFolder::hasMapsFolder() {
    const Operation operation(clock_);
    return connection().isFolder(paths_.mapsFolder(), mapsFolderName());
}

LoadedCycleFile FtpGameFolder::readCycleFile() { return read(paths_.cycleFile(), cycleFileName()); }

FileStamp FtpGameFolder::replaceCycleFile(const ContentPieces& content, const FileStamp* expected) {
    const Operation operation(clock_);
    return replaceRemoteFile(connection(), paths_.cycleFileTarget(), content, expected);
}

LoadedFile FtpGameFolder::readFile(const std::string& path) {
    return read(paths_.pathOf(path), fileName(path));
}

FileStamp FtpGameFolder::replaceFile(const std::string& path, const ContentPieces& content,
                                     const FileStamp* expected) {
    const Operation operation(clock_);
    return replaceRemoteFile(connection(), paths_.fileTarget(path), content, expected);
}

LoadedFile FtpGameFolder::read(const std::string& onServer, const std::string& shown) {
    const Operation operation(clock_);
    FtpConnection& ftp = connection();
    // The stamp comes from this answer, and its size is what download is told to expect.
    const std::optional<RemoteFile> file = ftp.statFile(onServer, shown);
    if (!file)
        throw AccessError("Cannot open file \"" + shown + "\". " +
                          (ftp.lastError().empty() ? "It is not a regular file" : ftp.lastError()));
    LoadedFile loaded;
    loaded.stamp = stampOf(*file);
    loaded.bytes = ftp.download(onServer, shown, file->size);
    return loaded;
}

std::unique_ptr<MapsListing> FtpGameFolder::listMaps(const std::string& mask) {
    const Operation operation(clock_);
    FtpConnection& ftp = connection();
    const std::string folder = paths_.mapsFolder();
    std::vector<ListedEntry> entries =
        ftp.list(folder, mapsFolderName(),
                 [&](std::string_view name) { return fs::matchesMask(name, mask); });
    return std::make_unique<FtpMapsListing>(ftp, folder, mapsFolderName(), std::move(entries));
}

std::vector<FoundFile> FtpGameFolder::findFiles(const std::vector<std::string>& paths) {
    const Operation operation(clock_);
    FtpConnection& ftp = connection();
    // Listings live for this call only: each folder is listed at most once per batch and fresh
    // again on the next call.
    Listings listings(ftp, paths_);
    std::vector<FoundFile> found;
    found.reserve(paths.size());
    for (const std::string& path : paths) {
        found.push_back(findFile(ftp, listings, paths_.root(), path, fileName(path)));
    }
    return found;
}

std::unique_ptr<FileRanges> FtpGameFolder::openFile(const std::string& path) {
    const Operation operation(clock_);
    return std::make_unique<FtpFileRanges>(connection(), paths_.pathOf(path), fileName(path));
}

} // namespace rotaplan::ftp
