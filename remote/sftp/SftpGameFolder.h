#pragma once

#include "core/folders/GameFolder.h"
#include "core/folders/Prompter.h"
#include "core/folders/RemoteAddress.h"
#include "remote/common/OperationClock.h"
#include "remote/common/RemoteFolderPaths.h"
#include "remote/sftp/SftpOptions.h"

#include <memory>
#include <mutex>
#include <string>

namespace rotaplan::sftp {

class SshConnection;
class PosixRename;

// A game folder on another machine, reached over SFTP. Connects when made, and again on the
// next call after the connection was lost. Used by one thread at a time, but for cancel().
class SftpGameFolder : public GameFolder {
public:
    SftpGameFolder(std::string address, RemoteAddress remote, Prompter& prompter,
                   SftpOptions options);
    ~SftpGameFolder() override;

    const std::string& address() const override { return paths_.address(); }
    std::string cycleFileName() const override { return paths_.cycleFileName(); }
    std::string mapsFolderName() const override { return paths_.mapsFolderName(); }
    bool hasCycleFile() override;
    bool hasMapsFolder() override;
    LoadedCycleFile readCycleFile() override;
    FileStamp replaceCycleFile(const ContentPieces& content, const FileStamp* expected) override;
    std::unique_ptr<MapsListing> listMaps(const std::string& mask) override;
    // A save written in place keeps its copy in the cache folder as a local one does, under the
    // login and the file's path.
    InterruptedSave interruptedSave(bool restore) override;
    std::string fileName(const std::string& path) const override { return paths_.fileName(path); }
    std::vector<FoundFile> findFiles(const std::vector<std::string>& paths) override;
    std::unique_ptr<FileRanges> openFile(const std::string& path) override;
    LoadedFile readFile(const std::string& path) override;
    FileStamp replaceFile(const std::string& path, const ContentPieces& content,
                          const FileStamp* expected) override;
    void cancel() override;

private:
    SshConnection& connection();
    LoadedFile read(const std::string& onServer, const std::string& shown);
    // Puts an in-place write cut short by a lost connection back over a new one.
    FileStamp replace(const remote::SaveTarget& target, const std::string& key,
                      const ContentPieces& content, const FileStamp* expected);
    // What the copies of a save written in place are kept under.
    std::string copyKey();

    remote::RemoteFolderPaths paths_;
    RemoteAddress remote_;
    Prompter& prompter_;
    SftpOptions options_;
    remote::OperationClock clock_;
    std::unique_ptr<PosixRename> posixRename_;
    // Guards connection_ against cancel() from another thread.
    std::mutex connectionMutex_;
    std::unique_ptr<SshConnection> connection_;
};

} // namespace rotaplan::sftp
