#include "remote/sftp/SftpGameFolder.h"

#include "fs/AccessError.h"
#include "fs/MaskMatch.h"
#include "remote/common/RemoteBounds.h"
#include "remote/sftp/PosixRename.h"
#include "remote/sftp/SftpFiles.h"
#include "remote/sftp/SftpFolderFiles.h"
#include "remote/sftp/SftpSave.h"
#include "remote/sftp/SshConnection.h"

#include <fcntl.h>

namespace rotaplan::sftp {

namespace {

using remote::kMostEntries;

class SftpMapsListing : public MapsListing {
public:
    SftpMapsListing(SshConnection& connection, const std::string& folder, std::string shownName,
                    std::string mask)
        : connection_(connection), folder_(folder), shownName_(std::move(shownName)),
          mask_(std::move(mask)) {
        const StallWatchdog::Call call(connection_.watchdog());
        dir_ = sftp_opendir(connection_.sftp(), folder.c_str());
        if (dir_ == nullptr && !connection_.usable())
            throw AccessError("Cannot read folder \"" + shownName_ + "\". " +
                              connection_.lastError());
    }
    ~SftpMapsListing() override {
        if (dir_ != nullptr)
            sftp_closedir(dir_);
    }

    bool next(std::string& name) override {
        if (dir_ == nullptr)
            return false;
        for (;;) {
            {
                const StallWatchdog::Call call(connection_.watchdog());
                last_.reset(sftp_readdir(connection_.sftp(), dir_));
            }
            if (!last_) {
                if (sftp_dir_eof(dir_) == 0)
                    throw AccessError("Cannot read folder \"" + shownName_ + "\". " +
                                      connection_.lastError());
                return false;
            }
            if (++seen_ > kMostEntries)
                throw AccessError("Cannot read folder \"" + shownName_ + "\". " +
                                  remote::moreEntriesThanTheBound());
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
        if (last_->type != SSH_FILEXFER_TYPE_SYMLINK)
            return last_->type == SSH_FILEXFER_TYPE_REGULAR;
        const Attributes target = statPath(connection_, remotePath(folder_, last_->name));
        return target && target->type == SSH_FILEXFER_TYPE_REGULAR;
    }

private:
    SshConnection& connection_;
    std::string folder_;
    std::string shownName_;
    std::string mask_;
    sftp_dir dir_ = nullptr;
    Attributes last_;
    std::size_t seen_ = 0;
};

} // namespace

SftpGameFolder::SftpGameFolder(std::string address, RemoteAddress remote, Prompter& prompter,
                               SftpOptions options)
    : paths_(std::move(address), remote.path), remote_(std::move(remote)), prompter_(prompter),
      options_(std::move(options)) {
    connection();
}

SftpGameFolder::~SftpGameFolder() {
    // The extension channel belongs to the connection and goes first.
    posixRename_.reset();
}

SshConnection& SftpGameFolder::connection() {
    if (connection_ && connection_->usable())
        return *connection_;
    posixRename_.reset();
    {
        const std::lock_guard lock(connectionMutex_);
        connection_.reset();
    }
    auto made = std::make_unique<SshConnection>(paths_.address(), remote_, prompter_, options_);
    {
        const std::lock_guard lock(connectionMutex_);
        connection_ = std::move(made);
    }
    posixRename_ = std::make_unique<PosixRename>(*connection_);
    return *connection_;
}

void SftpGameFolder::cancel() {
    const std::lock_guard lock(connectionMutex_);
    if (connection_)
        connection_->watchdog().cut();
}

bool SftpGameFolder::hasCycleFile() {
    SshConnection& ssh = connection();
    Attributes file = statPath(ssh, paths_.cycleFile());
    if (!file && ssh.usable()) {
        dealWithLeftovers(ssh, paths_.cycleFileTarget());
        file = statPath(ssh, paths_.cycleFile());
    }
    if (!file && !ssh.usable())
        throw AccessError(address() + ": " + ssh.lastError());
    return file && file->type != SSH_FILEXFER_TYPE_DIRECTORY;
}

bool SftpGameFolder::hasMapsFolder() {
    SshConnection& ssh = connection();
    const Attributes folder = statPath(ssh, paths_.mapsFolder());
    if (!folder && !ssh.usable())
        throw AccessError(address() + ": " + ssh.lastError());
    return folder && folder->type == SSH_FILEXFER_TYPE_DIRECTORY;
}

LoadedCycleFile SftpGameFolder::readCycleFile() {
    SshConnection& ssh = connection();
    const std::string shown = cycleFileName();
    File file;
    {
        const StallWatchdog::Call call(ssh.watchdog());
        file.reset(sftp_open(ssh.sftp(), paths_.cycleFile().c_str(), O_RDONLY, 0));
    }
    if (!file)
        throw AccessError("Cannot open file \"" + shown + "\". " + ssh.lastError());
    Attributes attributes;
    {
        const StallWatchdog::Call call(ssh.watchdog());
        attributes.reset(sftp_fstat(file.get()));
    }
    if (!attributes)
        throw AccessError("Cannot open file \"" + shown + "\". " + ssh.lastError());
    if (attributes->type != SSH_FILEXFER_TYPE_REGULAR)
        throw AccessError("Cannot open file \"" + shown + "\". Not a regular file");
    if (attributes->size > kLargestFile)
        throw AccessError("Cannot read file \"" + shown + "\". " + remote::largerThanTheBound());
    LoadedCycleFile loaded;
    loaded.stamp = stampOf(*attributes);
    loaded.bytes = readRest(ssh, file.get(), shown);
    return loaded;
}

FileStamp SftpGameFolder::replaceCycleFile(const ContentPieces& content,
                                           const FileStamp* expected) {
    const SaveTarget target = paths_.cycleFileTarget();
    try {
        return replaceRemoteFile(connection(), *posixRename_, target, content, expected, options_);
    } catch (const InPlaceWriteCut& cut) {
        // The part written must not stay: the old content goes back over a new connection.
        bool putBack = false;
        try {
            putBack = putBackInPlace(connection(), target, cut.oldContent());
        } catch (const AccessError&) {
        }
        throw AccessError(std::string(cut.what()) + (putBack ? "; the old content was put back"
                                                             : "; the old content could not be "
                                                               "put back"));
    }
}

std::unique_ptr<MapsListing> SftpGameFolder::listMaps(const std::string& mask) {
    return std::make_unique<SftpMapsListing>(connection(), paths_.mapsFolder(), mapsFolderName(),
                                             mask);
}

std::vector<FoundFile> SftpGameFolder::findFiles(const std::vector<std::string>& paths) {
    return findRemoteFiles(connection(), paths_.root(), paths);
}

std::unique_ptr<FileRanges> SftpGameFolder::openFile(const std::string& path) {
    // Refused before any request goes out.
    const std::string onServer = paths_.pathOf(path);
    return openRemoteFile(connection(), onServer, fileName(path));
}

} // namespace rotaplan::sftp
