#include "remote/sftp/SftpGameFolder.h"

#include "fs/AccessError.h"
#include "fs/MaskMatch.h"
#include "remote/sftp/PosixRename.h"
#include "remote/sftp/SftpFiles.h"
#include "remote/sftp/SftpFolderFiles.h"
#include "remote/sftp/SftpSave.h"
#include "remote/sftp/SshConnection.h"

namespace rotaplan::sftp {

namespace {

constexpr const char* kCycleFile = "mapcycle.txt";
constexpr const char* kMapsFolder = "maps";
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
                throw AccessError("Cannot read folder \"" + shownName_ + "\". It holds more " +
                                  "than " + std::to_string(kMostEntries) + " entries");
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
    : address_(std::move(address)), remote_(std::move(remote)), prompter_(prompter),
      options_(std::move(options)) {
    connection();
}

SftpGameFolder::~SftpGameFolder() {
    // The extension channel belongs to the connection and goes first.
    posixRename_.reset();
}

std::string SftpGameFolder::cycleFileName() const { return address_ + "/" + kCycleFile; }

std::string SftpGameFolder::mapsFolderName() const { return address_ + "/" + kMapsFolder; }

std::string SftpGameFolder::pathOf(const char* name) const {
    return remotePath(remote_.path, name);
}

std::string SftpGameFolder::rootPath() const {
    const std::size_t cut = remote_.path.find_last_of('/');
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? "/" : remote_.path.substr(0, cut);
}

SshConnection& SftpGameFolder::connection() {
    if (connection_ && connection_->usable())
        return *connection_;
    posixRename_.reset();
    {
        const std::lock_guard lock(connectionMutex_);
        connection_.reset();
    }
    auto made = std::make_unique<SshConnection>(address_, remote_, prompter_, options_);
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
    Attributes file = statPath(ssh, pathOf(kCycleFile));
    if (!file && ssh.usable()) {
        dealWithLeftovers(ssh, {remote_.path, kCycleFile, cycleFileName()});
        file = statPath(ssh, pathOf(kCycleFile));
    }
    if (!file && !ssh.usable())
        throw AccessError(address_ + ": " + ssh.lastError());
    return file && file->type != SSH_FILEXFER_TYPE_DIRECTORY;
}

bool SftpGameFolder::hasMapsFolder() {
    SshConnection& ssh = connection();
    const Attributes folder = statPath(ssh, pathOf(kMapsFolder));
    if (!folder && !ssh.usable())
        throw AccessError(address_ + ": " + ssh.lastError());
    return folder && folder->type == SSH_FILEXFER_TYPE_DIRECTORY;
}

LoadedCycleFile SftpGameFolder::readCycleFile() {
    SshConnection& ssh = connection();
    Attributes attributes;
    const File file = openRegularFile(ssh, pathOf(kCycleFile), cycleFileName(), attributes);
    LoadedCycleFile loaded;
    loaded.stamp = stampOf(*attributes);
    loaded.bytes = readWhole(ssh, file.get(), attributes->size, cycleFileName());
    return loaded;
}

FileStamp SftpGameFolder::replaceCycleFile(const ContentPieces& content,
                                           const FileStamp* expected) {
    const SaveTarget target{remote_.path, kCycleFile, cycleFileName()};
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
    return std::make_unique<SftpMapsListing>(connection(), pathOf(kMapsFolder), mapsFolderName(),
                                             mask);
}

std::string SftpGameFolder::fileName(const std::string& path) const {
    requireFolderRelativePath(path);
    return address_.substr(0, address_.find_last_of('/') + 1) + path;
}

std::vector<FoundFile> SftpGameFolder::findFiles(const std::vector<std::string>& paths) {
    return findRemoteFiles(connection(), rootPath(), paths);
}

std::unique_ptr<FileRanges> SftpGameFolder::openFile(const std::string& path) {
    requireFolderRelativePath(path);
    return openRemoteFile(connection(), remotePath(rootPath(), path), fileName(path));
}

} // namespace rotaplan::sftp
