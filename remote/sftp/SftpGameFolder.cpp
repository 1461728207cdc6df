/*
 * Presents a remote SFTP folder as a game folder. Every request goes through connection(), which
 * reuses the SSH connection while it is usable and otherwise replaces it, together with the
 * PosixRename channel that rides on it. Each public call opens an Operation on the shared clock,
 * so all its requests are timed as one against the stall limit. cancel cuts the live connection's
 * watchdog from another thread under the mutex. When an in-place write is cut off during a save,
 * the old content is written back over a fresh connection before the error is rethrown.
 */
#include "remote/sftp/SftpGameFolder.h"

#include "core/folders/GameFiles.h"
#include "core/folders/InterruptedSaveCheck.h"
#include "fs/AccessError.h"
#include "fs/MaskMatch.h"
#include "remote/sftp/PosixRename.h"
#include "remote/sftp/SftpFiles.h"
#include "remote/sftp/SftpFolderFiles.h"
#include "remote/sftp/SftpSave.h"
#include "remote/sftp/SshAuthentication.h"
#include "remote/sftp/SshConnection.h"

namespace rotaplan::sftp {

namespace {

using Operation = remote::OperationClock::Operation;

class SftpMapsListing : public MapsListing {
public:
    SftpMapsListing(SshConnection& connection, const std::string& folder, std::string shownName,
                    std::string mask, const remote::ListingLimits& limits)
        : connection_(connection), operation_(connection.watchdog().clock()), folder_(folder),
          entries_(connection, folder, shownName, limits), mask_(std::move(mask)) {
        // A folder that refuses to open simply lists as empty; only an unusable connection turns
        // that into an error.
        if (!connection_.usable())
            throw AccessError("Cannot read folder \"" + shownName + "\". " +
                              connection_.lastError());
    }

    bool next(std::string& name) override {
        for (;;) {
            last_ = entries_.next();
            if (!last_)
                return false;
            // An entry without a name reads as empty and is skipped, like a name containing a
            // separator.
            const std::string_view candidate = last_->name != nullptr ? last_->name : "";
            // A name with a separator would name a file elsewhere.
            if (candidate.empty() || candidate.find('/') != std::string_view::npos ||
                !fs::matchesMask(candidate, mask_))
                continue;
            name.assign(candidate);
            return true;
        }
    }

    bool isRegularFile() const override {
        if (!last_)
            return false;
        // Only symlinks cost an extra request, which stats the target with links followed; any
        // other entry's listed type is used as it is.
        if (last_->type != SSH_FILEXFER_TYPE_SYMLINK)
            return last_->type == SSH_FILEXFER_TYPE_REGULAR;
        const Attributes target = statPath(connection_, remotePath(folder_, last_->name));
        return target && target->type == SSH_FILEXFER_TYPE_REGULAR;
    }

private:
    SshConnection& connection_;
    // The whole listing is one operation, however slowly it is taken.
    const remote::OperationClock::Operation operation_;
    std::string folder_;
    FolderEntries entries_;
    std::string mask_;
    // The entry last returned by next, which isRegularFile inspects.
    Attributes last_;
};

} // namespace

SftpGameFolder::SftpGameFolder(std::string address, RemoteAddress remote, Prompter& prompter,
                               SftpOptions options)
    : paths_(std::move(address), remote.path), remote_(std::move(remote)), prompter_(prompter),
      options_(std::move(options)), clock_(options_.stallLimit) {
    // The first connection is made here rather than on first use.
    connection();
}

SftpGameFolder::~SftpGameFolder() {
    // The extension channel belongs to the connection and goes first.
    posixRename_.reset();
}

SshConnection& SftpGameFolder::connection() {
    // When the connection is no longer usable, the rename channel goes first, since it lives on
    // the old connection.
    if (connection_ && connection_->usable())
        return *connection_;
    posixRename_.reset();
    {
        // Only the pointer swaps are locked, so cancel always reaches whichever connection is
        // current while the slow connect runs outside the lock.
        const std::lock_guard lock(connectionMutex_);
        connection_.reset();
    }
    auto made =
        std::make_unique<SshConnection>(paths_.address(), remote_, prompter_, options_, clock_);
    {
        const std::lock_guard lock(connectionMutex_);
        connection_ = std::move(made);
    }
    // A new extension channel for the new connection, which opens its own SFTP channel only on the
    // first rename.
    posixRename_ = std::make_unique<PosixRename>(*connection_);
    return *connection_;
}

void SftpGameFolder::cancel() {
    const std::lock_guard lock(connectionMutex_);
    if (connection_)
        connection_->watchdog().cut();
}

bool SftpGameFolder::hasCycleFile() {
    const Operation operation(clock_);
    SshConnection& ssh = connection();
    Attributes file = statPath(ssh, paths_.cycleFile());
    // Before concluding that there is no cycle file, leftovers at its save target are dealt with,
    // and the stat is tried again.
    if (!file && ssh.usable()) {
        dealWithLeftovers(ssh, paths_.cycleFileTarget(), options_.listingLimits);
        file = statPath(ssh, paths_.cycleFile());
    }
    if (!file && !ssh.usable())
        throw AccessError(address() + ": " + ssh.lastError());
    // Anything that isn't a folder counts, with links already followed by the stat.
    return file && file->type != SSH_FILEXFER_TYPE_DIRECTORY;
}

bool SftpGameFolder::hasMapsFolder() {
    const Operation operation(clock_);
    SshConnection& ssh = connection();
    const Attributes folder = statPath(ssh, paths_.mapsFolder());
    if (!folder && !ssh.usable())
        throw AccessError(address() + ": " + ssh.lastError());
    return folder && folder->type == SSH_FILEXFER_TYPE_DIRECTORY;
}

LoadedCycleFile SftpGameFolder::readCycleFile() {
    return read(paths_.cycleFile(), cycleFileName());
}

FileStamp SftpGameFolder::replaceCycleFile(const ContentPieces& content,
                                           const FileStamp* expected) {
    const Operation operation(clock_);
    return replace(paths_.cycleFileTarget(), copyKey(), content, expected);
}

LoadedFile SftpGameFolder::readFile(const std::string& path) {
    return read(paths_.pathOf(path), fileName(path));
}

FileStamp SftpGameFolder::replaceFile(const std::string& path, const ContentPieces& content,
                                      const FileStamp* expected) {
    const Operation operation(clock_);
    const SaveTarget target = paths_.fileTarget(path);
    const std::string onServer = remotePath(target.folder, target.name);
    // Kept apart from any other server's and file's copies, as mapcycle.txt's are.
    const std::string key =
        accountOf(connection().ssh()) + (onServer.starts_with('/') ? "" : "/~/") + onServer;
    return replace(target, key, content, expected);
}

LoadedFile SftpGameFolder::read(const std::string& onServer, const std::string& shown) {
    const Operation operation(clock_);
    SshConnection& ssh = connection();
    Attributes attributes;
    const File file = openRegularFile(ssh, onServer, shown, attributes);
    LoadedFile loaded;
    loaded.stamp = stampOf(*attributes);
    loaded.bytes = readWhole(ssh, file.get(), attributes->size, shown);
    return loaded;
}

FileStamp SftpGameFolder::replace(const SaveTarget& target, const std::string& key,
                                  const ContentPieces& content, const FileStamp* expected) {
    try {
        return replaceRemoteFile(connection(), *posixRename_, target, content, expected, options_,
                                 key);
    } catch (const InPlaceWriteCut& cut) {
        // The part written must not stay: the old content goes back over a new connection.
        bool putBack = false;
        // A failure to put the old content back is swallowed, so the error reported is the cut
        // itself, along with whether the old content survived.
        try {
            // connection() makes a new connection when the cut left the old one unusable.
            putBack = putBackInPlace(connection(), target, cut.oldContent(), key);
        } catch (const AccessError&) {
        }
        throw AccessError(std::string(cut.what()) + (putBack ? "; the old content was put back"
                                                             : "; the old content could not be "
                                                               "put back"));
    }
}

InterruptedSave SftpGameFolder::interruptedSave(bool restore) {
    const Operation operation(clock_);
    // Uses the same key as cycle-file saves, so it finds the copies they leave.
    return checkInterruptedSave(*this, copyKey(), restore);
}

std::string SftpGameFolder::copyKey() {
    // The login and the path the server takes, so that two servers' files never mix.
    const std::string& path = remote_.path;
    // A relative path srv/game gives the account, then /~/srv/game/ and the cycle file's name; an
    // absolute /srv/game adds no /~/.
    return accountOf(connection().ssh()) + (path.starts_with('/') ? "" : "/~/") + path + "/" +
           kCycleFile;
}

std::unique_ptr<MapsListing> SftpGameFolder::listMaps(const std::string& mask) {
    // The listing opens its Operation in its constructor, so the timing lasts as long as the
    // listing object, not just this call.
    return std::make_unique<SftpMapsListing>(connection(), paths_.mapsFolder(), mapsFolderName(),
                                             mask, options_.listingLimits);
}

std::vector<FoundFile> SftpGameFolder::findFiles(const std::vector<std::string>& paths) {
    const Operation operation(clock_);
    return findRemoteFiles(connection(), paths_, paths, options_.listingLimits);
}

std::unique_ptr<FileRanges> SftpGameFolder::openFile(const std::string& path) {
    const Operation operation(clock_);
    // Refused before any request goes out.
    const std::string onServer = paths_.pathOf(path);
    return openRemoteFile(connection(), onServer, fileName(path));
}

} // namespace rotaplan::sftp
