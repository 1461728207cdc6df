/*
 * Saves a file over FTP so that the folder holds the old content or the new at every moment. The
 * file's name, temporaries and backup are listed and cleaned up first, then the stamp is checked
 * against the caller's. Links are followed through the listing to the file they name. The content
 * is uploaded under a temporary name, its size checked and its mode copied, then renamed over the
 * file, falling back to the backup-name steps of RenameSteps.
 */
#include "remote/ftp/FtpSave.h"

#include "fs/AccessError.h"
#include "remote/common/LeftoverNames.h"

#include <cstdio>

namespace rotaplan::ftp {

namespace {

using remote::kTemporaryEnd;
using remote::leftoverName;
using remote::leftoverTime;

using remote::refuseSave;

// RNTO acts only on the name given by the RNFR just before it, so both go in one commands call,
// whose result is passed on.
bool renamed(FtpConnection& connection, const std::string& from, const std::string& to) {
    return connection.commands({"RNFR " + from, "RNTO " + to});
}

// Only AccessError is swallowed: a failed delete leaves a leftover for a later save, and must not
// replace an error a caller is about to rethrow.
void removeQuietly(FtpConnection& connection, const std::string& path) {
    try {
        connection.commands({"DELE " + path});
    } catch (const AccessError&) {
    }
}

// The file and its leftovers, as the folder lists them.
std::vector<ListedEntry> listed(FtpConnection& connection, const SaveTarget& target) {
    // The filter keeps only the file's own name, its temporaries and its backup name, so the rest
    // of a large folder is not returned as entries.
    return connection.list(target.folder, target.shownFolder(), [&](std::string_view name) {
        return name == target.name || leftoverTime(target.name, name, kTemporaryEnd) ||
               remote::isBackupName(target.name, name);
    });
}

// With links counted from 0, a chain whose ninth entry is still a link is refused.
constexpr int kMostLinks = 8;

// Returns a copy, not a pointer, since replaceRemoteFile reassigns entries while still using the
// entry found in them.
std::optional<ListedEntry> entryNamed(const std::vector<ListedEntry>& entries,
                                      const std::string& name) {
    for (const ListedEntry& entry : entries) {
        if (entry.name == name)
            return entry;
    }
    return std::nullopt;
}

void dealWithListedLeftovers(FtpConnection& connection, const SaveTarget& target,
                             const std::vector<ListedEntry>& entries) {
    // Temporaries made before this second are old enough that no running save can still be writing
    // them; younger ones are left alone.
    const std::int64_t oldest = remote::secondsNow() - remote::kLeftoverAge;
    // Found over all entries first, so a backup listed ahead of the file is not renamed over a
    // file that exists.
    bool fileThere = false;
    for (const ListedEntry& entry : entries)
        fileThere = fileThere || entry.name == target.name;
    for (const ListedEntry& entry : entries) {
        const std::string path = remotePath(target.folder, entry.name);
        if (const auto made = leftoverTime(target.name, entry.name, kTemporaryEnd);
            made && *made < oldest)
            removeQuietly(connection, path);
        // A backup at any age: with the file missing, the save that made it failed half-way;
        // with the file there, it is a copy no one needs.
        if (remote::isBackupName(target.name, entry.name)) {
            if (fileThere) {
                removeQuietly(connection, path);
            } else if (renamed(connection, path, remotePath(target.folder, target.name))) {
                fileThere = true;
            }
        }
    }
    // Some servers list no hidden names: the backup is looked for by its name.
    if (!fileThere)
        renamed(connection, remotePath(target.folder, remote::backupName(target.name)),
                remotePath(target.folder, target.name));
}

class FtpRenameSteps : public remote::RenameSteps {
public:
    explicit FtpRenameSteps(FtpConnection& connection) : connection_(connection) {}

    bool rename(const std::string& from, const std::string& to) override {
        return renamed(connection_, from, to);
    }
    void removeQuietly(const std::string& path) override { ftp::removeQuietly(connection_, path); }
    std::string lastError() const override { return connection_.lastError(); }
    bool exists(const std::string& path) override {
        return connection_.statFile(path, path).has_value();
    }

private:
    FtpConnection& connection_;
};

} // namespace

fs::FileStamp stampOf(const RemoteFile& file) {
    fs::FileStamp stamp;
    stamp.exists = true;
    stamp.size = file.size;
    stamp.modified = file.modified;
    return stamp;
}

void dealWithLeftovers(FtpConnection& connection, const SaveTarget& target) {
    dealWithListedLeftovers(connection, target, listed(connection, target));
}

fs::FileStamp replaceRemoteFile(FtpConnection& connection, const SaveTarget& target,
                                const fs::ContentPieces& content, const fs::FileStamp* expected) {
    std::vector<ListedEntry> entries = listed(connection, target);
    dealWithListedLeftovers(connection, target, entries);
    const std::string path = remotePath(target.folder, target.name);
    // Asked after the cleanup, so a backup just put back in place of a missing file counts as the
    // old file.
    const std::optional<RemoteFile> old = connection.statFile(path, target.shownName);
    // A missing file compares as a default FileStamp, so an expected stamp equal to that passes
    // only while the file is still absent.
    if (expected != nullptr && (old ? stampOf(*old) : fs::FileStamp{}) != *expected)
        throw FileChanged(target.shownName + " was changed by another program since it was read");
    // A link is written through, to the file it names, so that it stays a link: renamed over,
    // it would become a file of its own and leave the file it named as it was.
    SaveTarget file = target;
    std::optional<ListedEntry> entry = entryNamed(entries, file.name);
    for (int links = 0; entry && entry->type == ListedEntry::Type::Link; ++links) {
        if (entry->target.empty())
            refuseSave(target, "It is a link, and the server's listing does not say to what");
        if (links == kMostLinks)
            refuseSave(target,
                       "It is a link, through more than " + std::to_string(kMostLinks) + " links");
        // A relative target is taken from the folder of the link that names it, which after the
        // first turn is the previous target's folder.
        const std::string named =
            entry->target.starts_with('/') ? entry->target : remotePath(file.folder, entry->target);
        // "/srv/cstrike/motd.txt" gives folder "/srv/cstrike/" and name "motd.txt"; with no '/',
        // npos + 1 wraps to 0, so the folder is empty and the name is the whole target.
        const std::size_t slash = named.rfind('/');
        file.folder = slash == std::string::npos ? std::string() : named.substr(0, slash + 1);
        file.name = named.substr(slash + 1);
        // A folder the server refuses to list counts as empty, so the save is refused below with
        // the link's path; other failures go up as they are.
        try {
            entries = listed(connection, file);
        } catch (const AccessError&) {
            if (!connection.lastRefused())
                throw;
            entries.clear();
        }
        entry = entryNamed(entries, file.name);
        if (!entry || file.name.empty())
            refuseSave(target, "It is a link to \"" + named +
                                   "\", and the server shows no file by that path");
        dealWithListedLeftovers(connection, file, entries);
    }
    const std::string filePath = remotePath(file.folder, file.name);

    std::string bytes;
    content([&](std::string_view piece) {
        bytes.append(piece);
        return true;
    });
    const std::string temporary = remotePath(file.folder, leftoverName(file.name, kTemporaryEnd));
    try {
        connection.upload(temporary, bytes, target.shownName);
        // A server may answer 226 for an upload cut short: what it holds is counted first.
        const std::optional<RemoteFile> uploaded = connection.statFile(temporary, target.shownName);
        if (!uploaded || uploaded->size != bytes.size())
            throw AccessError("Cannot write file \"" + target.shownName + "\". The server kept " +
                              std::to_string(uploaded ? uploaded->size : 0) + " of " +
                              std::to_string(bytes.size()) + " bytes");
    } catch (const AccessError&) {
        removeQuietly(connection, temporary);
        throw;
    }
    // The mode is copied only over an existing file whose final, non-link entry listed one; a new
    // file keeps the server's default.
    if (old && entry && entry->mode) {
        char octal[8];
        // Four octal digits at least: mode 0644 gives "0644"; eight bytes hold up to seven digits
        // and the NUL.
        std::snprintf(octal, sizeof octal, "%04o", *entry->mode);
        if (!connection.commands({"SITE CHMOD " + std::string(octal) + " " + temporary}))
            connection.note(target.shownName + ": its mode " + octal +
                            " could not be kept; the server's default applies (" +
                            connection.lastError() + ")");
    }
    if (!renamed(connection, temporary, filePath)) {
        if (!old) {
            // Kept before removeQuietly sends another command that would replace lastError.
            const std::string why = connection.lastError();
            removeQuietly(connection, temporary);
            refuseSave(target, why);
        }
        FtpRenameSteps steps(connection);
        remote::replaceThroughBackup(steps, file, temporary);
    }
    // Stamped at the caller's path, not the resolved target, so it is what a later expected
    // comparison at that path will see.
    const std::optional<RemoteFile> written = connection.statFile(path, target.shownName);
    if (!written)
        throw AccessError("Cannot write file \"" + target.shownName + "\". " +
                          connection.lastError());
    return stampOf(*written);
}

} // namespace rotaplan::ftp
