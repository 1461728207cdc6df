/*
 * Finds the files a caller asks for under a remote folder and serves ranged reads of one file.
 * Each path is first stat'ed as given. Only when that finds nothing is it spelled again, name by
 * name, from folder listings, which Listings caches by folder path so each folder is listed at
 * most once per findRemoteFiles call. RemoteFileRanges opens its file once and keeps the size
 * reported at open. It serves each read by seeking and then reading synchronously in pieces of up
 * to kChunk.
 */
#include "remote/sftp/SftpFolderFiles.h"

#include "fs/AccessError.h"
#include "remote/common/SizeMismatch.h"
#include "remote/common/SpelledPath.h"
#include "remote/sftp/SftpFiles.h"

#include <libssh/sftp.h>

#include <map>

namespace rotaplan::sftp {

namespace {

// The names of each folder asked about, by its path on the server, each folder listed once per
// batch.
class Listings {
public:
    Listings(SshConnection& connection, const remote::RemoteFolderPaths& paths,
             const remote::ListingLimits& limits)
        : connection_(connection), paths_(paths), limits_(limits) {}

    const std::vector<std::string>& of(const std::string& folder) {
        // try_emplace adds an empty list only on a folder's first request; later requests get the
        // cached names, even when that first listing found none.
        auto [at, added] = listed_.try_emplace(folder);
        if (!added)
            return at->second;
        // A folder the server won't open yields an empty list rather than an error.
        FolderEntries entries(connection_, folder, paths_.shownFolder(folder), limits_);
        while (const Attributes entry = entries.next()) {
            if (entry->name != nullptr)
                at->second.emplace_back(entry->name);
        }
        return at->second;
    }

private:
    SshConnection& connection_;
    const remote::RemoteFolderPaths& paths_;
    const remote::ListingLimits& limits_;
    std::map<std::string, std::vector<std::string>> listed_;
};

FoundFile foundAt(SshConnection& connection, const std::string& root, const std::string& path,
                  NameMatch match) {
    // Any stat failure, whether a missing file or a lost connection, reads as not found; the
    // caller checks the connection afterwards.
    const Attributes attributes = statPath(connection, remotePath(root, path));
    if (!attributes)
        return {};
    // A found path that isn't a regular file is still returned, marked as not regular, with the
    // size the server gave.
    return {match, path, attributes->type == SSH_FILEXFER_TYPE_REGULAR, attributes->size};
}

// The path with each of its names as the server spells it, where only letter case differs.
FoundFile findOtherCase(Listings& listings, SshConnection& connection, const std::string& root,
                        const std::string& path) {
    const auto spelled = remote::spelledPath<std::string>(
        root, path,
        [&](const std::string& folder) -> const std::vector<std::string>& {
            return listings.of(folder);
        },
        [](const std::string& name) -> std::string_view { return name; });
    // No spelling matched somewhere along the path, so the file counts as not found.
    if (!spelled)
        return {};
    // The respelled path is stat'ed again, so the result carries its type and size.
    return foundAt(connection, root, spelled->path, NameMatch::OtherCase);
}

class RemoteFileRanges : public FileRanges {
public:
    RemoteFileRanges(SshConnection& connection, const std::string& path, std::string shownName)
        : connection_(connection), shownName_(std::move(shownName)) {
        Attributes attributes;
        file_ = openRegularFile(connection_, path, shownName_, attributes);
        // openRegularFile throws when it can't open the file, so attributes is always set here.
        size_ = attributes->size;
    }

    std::uint64_t size() const override { return size_; }

    std::size_t read(std::uint64_t offset, char* data, std::size_t size) override {
        // A read at or past the end returns 0 rather than failing.
        if (offset >= size_)
            return 0;
        const remote::OperationClock::Operation operation(connection_.watchdog().clock());
        // Clipped to the size reported at open: with size_ 1000, offset 900 and size 500, 100
        // bytes are read.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
        const StallWatchdog::Call call(connection_.watchdog());
        if (sftp_seek64(file_.get(), offset) != 0)
            fail(connection_.lastError());
        std::size_t done = 0;
        while (done < wanted) {
            // Short answers are asked again for the rest, up to the size the server reported.
            const ssize_t got =
                sftp_read(file_.get(), data + done, std::min(wanted - done, kChunk));
            if (got < 0)
                fail(connection_.lastError());
            // The server reported the end before the size seen at open.
            if (got == 0)
                fail(remote::sentFewerBytes(offset + done, size_));
            done += static_cast<std::size_t>(got);
            connection_.watchdog().clock().moved(static_cast<std::uint64_t>(got));
        }
        return done;
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw AccessError("Cannot read file \"" + shownName_ + "\". " + why);
    }

    SshConnection& connection_;
    std::string shownName_;
    File file_;
    std::uint64_t size_ = 0;
};

} // namespace

std::vector<FoundFile> findRemoteFiles(SshConnection& connection,
                                       const remote::RemoteFolderPaths& folder,
                                       const std::vector<std::string>& paths,
                                       const remote::ListingLimits& limits) {
    Listings listings(connection, folder, limits);
    const std::string root = folder.root();
    std::vector<FoundFile> found;
    found.reserve(paths.size());
    for (const std::string& path : paths) {
        requireFolderRelativePath(path);
        FoundFile exact = foundAt(connection, root, path, NameMatch::Exact);
        // A lost connection aborts the whole batch; a file that is merely missing goes on to the
        // search that ignores letter case.
        if (!connection.usable())
            throw AccessError(remotePath(root, path) + ": " + connection.lastError());
        found.push_back(exact.match == NameMatch::Exact
                            ? std::move(exact)
                            : findOtherCase(listings, connection, root, path));
    }
    return found;
}

std::unique_ptr<FileRanges> openRemoteFile(SshConnection& connection, const std::string& path,
                                           const std::string& shownName) {
    return std::make_unique<RemoteFileRanges>(connection, path, shownName);
}

} // namespace rotaplan::sftp
