/*
 * Replaces a remote file so it holds either its old content or its new one. replaceRemoteFile
 * clears what earlier failed saves left, checks the file against the expected stamp, then writes a
 * temporary beside it. It gives that temporary the old mode and owner, flushes and closes it, and
 * renames it over the file: atomically, plainly, or through a backup. Where no temporary can be
 * made or carried, or the file is a link, rewriteInPlace overwrites the file itself. If the
 * connection drops there, it throws InPlaceWriteCut with the old bytes, which putBackInPlace
 * writes back over a new connection.
 */
#include "remote/sftp/SftpSave.h"

#include "fs/AccessError.h"
#include "fs/InterruptedSave.h"
#include "remote/common/LeftoverNames.h"
#include "remote/sftp/SftpFiles.h"

#include <fcntl.h>

#include <optional>
#include <vector>

namespace rotaplan::sftp {

using remote::kTemporaryEnd;
using remote::leftoverName;
using remote::leftoverTime;

namespace {

using remote::refuseSave;

[[noreturn]] void writeFailed(const SaveTarget& target, const std::string& why) {
    throw AccessError("Cannot write file \"" + target.shownName + "\". " + why);
}

// Why a write failed. A server says only "Failure" when its disk is full; its free space tells
// that case apart.
std::string writeError(SshConnection& connection, const SaveTarget& target) {
    std::string why = connection.lastError();
    if (!connection.usable() || sftp_get_error(connection.sftp()) != SSH_FX_FAILURE ||
        !connection.offers("statvfs@openssh.com", "2"))
        return why;
    const std::string folder = target.folder.empty() ? "." : target.folder;
    const StallWatchdog::Call call(connection.watchdog());
    if (sftp_statvfs_t space = sftp_statvfs(connection.sftp(), folder.c_str())) {
        // Free space is the blocks open to a non-root user times the fragment size, e.g. 2 blocks
        // of 4096 give 8192, called full only when that is under kChunk; a failed statvfs adds
        // nothing.
        if (space->f_bavail * space->f_frsize < kChunk)
            why += ": the disk on the server is full";
        sftp_statvfs_free(space);
    }
    return why;
}

// A plain SFTP rename; this file calls it directly only where the target is missing: a new file,
// or a backup put back.
bool renamed(SshConnection& connection, const std::string& from, const std::string& to) {
    const StallWatchdog::Call call(connection.watchdog());
    return sftp_rename(connection.sftp(), from.c_str(), to.c_str()) == 0;
}

// Cleanup after another failure or of leftovers: its own result is ignored, and nothing is sent
// once the connection is unusable.
void removeQuietly(SshConnection& connection, const std::string& path) {
    if (!connection.usable())
        return;
    const StallWatchdog::Call call(connection.watchdog());
    sftp_unlink(connection.sftp(), path.c_str());
}

bool flushed(SshConnection& connection, sftp_file file) {
    if (!connection.offers("fsync@openssh.com", "1"))
        return true;
    const StallWatchdog::Call call(connection.watchdog());
    return sftp_fsync(file) == 0;
}

bool closed(SshConnection& connection, File& file) {
    const StallWatchdog::Call call(connection.watchdog());
    return sftp_close(file.release()) == 0;
}

bool sizeSet(SshConnection& connection, const std::string& path, std::uint64_t size) {
    sftp_attributes_struct attributes{};
    attributes.flags = SSH_FILEXFER_ATTR_SIZE;
    attributes.size = size;
    const StallWatchdog::Call call(connection.watchdog());
    return sftp_setstat(connection.sftp(), path.c_str(), &attributes) == 0;
}

// Gives the new file what others see of the old one: its mode, and its owner and group where
// they differ and the server lets them be changed.
bool carried(SshConnection& connection, sftp_file file, const std::string& path,
             const sftp_attributes_struct& old) {
    const StallWatchdog::Call call(connection.watchdog());
    const Attributes fresh(sftp_fstat(file));
    if (!fresh)
        return false;
    // Any failure returns false, and the caller then writes in place; chown is asked only when the
    // owner or group the server gave the temporary differs from the old file's.
    if ((fresh->uid != old.uid || fresh->gid != old.gid) &&
        sftp_chown(connection.sftp(), path.c_str(), old.uid, old.gid) != 0)
        return false;
    return sftp_chmod(connection.sftp(), path.c_str(), old.permissions & 07777) == 0;
}

// The stamp comes from the path as it stands after the save, so a later save given it as
// `expected` compares against exactly this write.
fs::FileStamp stampAfterSave(SshConnection& connection, const std::string& path,
                             const SaveTarget& target) {
    const Attributes written = statPath(connection, path);
    if (!written)
        writeFailed(target, connection.lastError());
    return stampOf(*written);
}

class SftpRenameSteps : public remote::RenameSteps {
public:
    explicit SftpRenameSteps(SshConnection& connection) : connection_(connection) {}

    bool rename(const std::string& from, const std::string& to) override {
        return renamed(connection_, from, to);
    }
    void removeQuietly(const std::string& path) override { sftp::removeQuietly(connection_, path); }
    std::string lastError() const override { return connection_.lastError(); }
    bool usable() const override { return connection_.usable(); }
    bool exists(const std::string& path) override { return statPath(connection_, path) != nullptr; }

private:
    SshConnection& connection_;
};

// The copy of a write in place goes once the old content it holds is back: one an earlier killed
// save made, holding the content from before that, stays.
void discardCopyOfPutBack(const std::string& copyKey, const std::string& putBack) {
    if (const auto copy = fs::findInterruptedSaveByKey(copyKey);
        copy && copy->oldContent == putBack)
        fs::discardInterruptedSave(*copy);
}

// Opens the existing file read-write without creating it, reads its whole old content, gathers the
// new content into one string, keeps both in the cache folder, then overwrites from offset zero.
fs::FileStamp rewriteInPlace(SshConnection& connection, const SaveTarget& target,
                             const std::string& path, std::uint64_t oldSize,
                             const fs::ContentPieces& content, const std::string& copyKey) {
    File file;
    {
        const StallWatchdog::Call call(connection.watchdog());
        file.reset(sftp_open(connection.sftp(), path.c_str(), O_RDWR, 0));
    }
    if (!file)
        refuseSave(target, connection.lastError());
    // The old bytes are read whole, with the size from the earlier stat, before any byte changes;
    // they are what a failure puts back.
    const std::string old = readWhole(connection, file.get(), oldSize, target.shownName);
    std::string fresh;
    content([&](std::string_view piece) {
        fresh.append(piece);
        return true;
    });
    // Kept before the first byte changes, as a local write in place keeps it, so that a save
    // killed part-way leaves what puts one whole content back.
    const std::optional<fs::InterruptedSave> copy =
        fs::keepInterruptedSaveByKey(copyKey, old, fresh);
    // A longer content first extends the file, so a refusal there comes before any old byte is
    // overwritten; the size is set again after writing to cut a shorter content's tail. Old 100
    // bytes and new 60: no extension, 60 written, size 60. Old 100 and new 150: size 150, 150
    // written, size 150, then fsync.
    const bool written = (fresh.size() <= old.size() || sizeSet(connection, path, fresh.size())) &&
                         sftp_seek64(file.get(), 0) == 0 &&
                         writeAll(connection, file.get(), fresh) &&
                         sizeSet(connection, path, fresh.size()) && flushed(connection, file.get());
    if (!written) {
        std::string why = writeError(connection, target);
        // With the connection gone nothing can be put back here: the exception carries the old
        // bytes for a new connection to write.
        if (!connection.usable())
            throw InPlaceWriteCut("Cannot write file \"" + target.shownName + "\". " + why, old);
        // Otherwise the old bytes go back from offset zero over the same handle and the length is
        // restored, undoing the partial write.
        const bool putBack = sftp_seek64(file.get(), 0) == 0 &&
                             writeAll(connection, file.get(), old) &&
                             sizeSet(connection, path, old.size());
        if (putBack)
            discardCopyOfPutBack(copyKey, old);
        else
            why += "; the old content could not be put back";
        writeFailed(target, why);
    }
    if (copy)
        fs::discardInterruptedSave(*copy);
    if (!closed(connection, file))
        writeFailed(target, connection.lastError());
    return stampAfterSave(connection, path, target);
}

} // namespace

// Opens write-only without truncating, writes the old bytes from the start, then sets the length,
// so old 100 bytes over a partly written 150 leave exactly 100; each step runs only if the one
// before succeeded.
bool putBackInPlace(SshConnection& connection, const SaveTarget& target, const std::string& old,
                    const std::string& copyKey) {
    const std::string path = remotePath(target.folder, target.name);
    File file;
    {
        const StallWatchdog::Call call(connection.watchdog());
        file.reset(sftp_open(connection.sftp(), path.c_str(), O_WRONLY, 0));
    }
    const bool putBack = file && writeAll(connection, file.get(), old) &&
                         sizeSet(connection, path, old.size()) && flushed(connection, file.get()) &&
                         closed(connection, file);
    if (putBack)
        discardCopyOfPutBack(copyKey, old);
    return putBack;
}

void dealWithLeftovers(SshConnection& connection, const SaveTarget& target,
                       const remote::ListingLimits& limits) {
    std::vector<std::string> temporaries;
    std::vector<std::string> backups;
    {
        // Entries are gathered in their own scope so the listing has ended before any file is
        // removed or renamed.
        FolderEntries entries(connection, target.folder.empty() ? "." : target.folder,
                              target.shownFolder(), limits);
        // Only temporaries older than kLeftoverAge, judged by the time leftoverTime reads from
        // their name, are removed, so one a running save is writing stays; a backup matches at any
        // age.
        const std::int64_t oldest = remote::secondsNow() - remote::kLeftoverAge;
        while (const Attributes entry = entries.next()) {
            const std::string_view name = entry->name != nullptr ? entry->name : "";
            if (const auto made = leftoverTime(target.name, name, kTemporaryEnd);
                made && *made < oldest)
                temporaries.emplace_back(name);
            if (remote::isBackupName(target.name, name))
                backups.emplace_back(name);
        }
    }
    const std::string path = remotePath(target.folder, target.name);
    for (const std::string& name : temporaries)
        removeQuietly(connection, remotePath(target.folder, name));
    // A backup at any age: with the file missing, the save that made it failed half-way (or
    // is about to fail, its plain rename refused once the old file is back); with the file
    // there, it is a copy no one needs.
    for (const std::string& name : backups) {
        const std::string backup = remotePath(target.folder, name);
        // The file is checked again for each backup: with two backups and the file missing, the
        // first is renamed back and the second is then removed.
        if (statPath(connection, path))
            removeQuietly(connection, backup);
        else if (connection.usable())
            renamed(connection, backup, path);
    }
}

fs::FileStamp replaceRemoteFile(SshConnection& connection, PosixRename& posixRename,
                                const SaveTarget& target, const fs::ContentPieces& content,
                                const fs::FileStamp* expected, const SftpOptions& options,
                                const std::string& copyKey) {
    // Leftovers go first, so a backup of a half-finished save is back in place before the file is
    // examined.
    dealWithLeftovers(connection, target, options.listingLimits);
    const std::string path = remotePath(target.folder, target.name);
    Attributes old;
    {
        const StallWatchdog::Call call(connection.watchdog());
        old.reset(sftp_lstat(connection.sftp(), path.c_str()));
    }
    // A missing file is allowed and means a new one; any other failure refuses the save.
    if (!old && (!connection.usable() || sftp_get_error(connection.sftp()) != SSH_FX_NO_SUCH_FILE))
        refuseSave(target, connection.lastError());
    // A link is written through, so that it stays a link.
    const bool link = old && old->type == SSH_FILEXFER_TYPE_SYMLINK;
    if (link) {
        old = statPath(connection, path);
        if (!old)
            refuseSave(target, connection.lastError());
    }
    if (old && old->type != SSH_FILEXFER_TYPE_REGULAR)
        refuseSave(target, "It is not a regular file");
    // A missing file compares as a default FileStamp, so an expected stamp of a file that is now
    // gone is refused.
    if (expected != nullptr && (old ? stampOf(*old) : fs::FileStamp{}) != *expected)
        throw FileChanged(target.shownName + " was changed by another program since it was read");
    if (link)
        return rewriteInPlace(connection, target, path, old->size, content, copyKey);

    const std::string temporary =
        remotePath(target.folder, leftoverName(target.name, kTemporaryEnd));
    File file;
    {
        const StallWatchdog::Call call(connection.watchdog());
        // O_EXCL refuses an existing name rather than writing into it; 0600 keeps the temporary
        // private until carried gives it the old mode, and a new file keeps 0600 since carried
        // runs only over an old file.
        file.reset(
            sftp_open(connection.sftp(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
    }
    if (!file) {
        // Some hosting panels let the file be written but nothing be made beside it.
        if (!old || !connection.usable())
            refuseSave(target, connection.lastError());
        return rewriteInPlace(connection, target, path, old->size, content, copyKey);
    }
    if (old && !carried(connection, file.get(), temporary, *old)) {
        file.reset();
        removeQuietly(connection, temporary);
        if (!connection.usable())
            refuseSave(target, connection.lastError());
        return rewriteInPlace(connection, target, path, old->size, content, copyKey);
    }
    const bool written =
        content([&](std::string_view piece) { return writeAll(connection, file.get(), piece); }) &&
        flushed(connection, file.get()) && closed(connection, file);
    if (!written) {
        const std::string why = writeError(connection, target);
        file.reset();
        removeQuietly(connection, temporary);
        writeFailed(target, why);
    }
    if (!old) {
        // With no old file a plain rename is enough; on failure the temporary is removed and the
        // save refused.
        if (!renamed(connection, temporary, path)) {
            const std::string why = connection.lastError();
            removeQuietly(connection, temporary);
            refuseSave(target, why);
        }
    } else if (options.atomicRename && connection.offers("posix-rename@openssh.com", "1")) {
        // A negative status means the SFTP channel itself failed, a positive one the server's
        // refusal; a lost connection gives the connection's own error text.
        if (const int status = posixRename.rename(temporary, path); status != SSH_FX_OK) {
            const std::string why = !connection.usable() ? connection.lastError()
                                    : status < 0         ? "The server's SFTP channel failed"
                                                         : "The server refused the rename";
            removeQuietly(connection, temporary);
            refuseSave(target, why);
        }
    } else {
        SftpRenameSteps steps(connection);
        remote::replaceThroughBackup(steps, target, temporary);
    }
    return stampAfterSave(connection, path, target);
}

} // namespace rotaplan::sftp
