#pragma once

#include "core/folders/GameFolder.h"
#include "core/folders/Prompter.h"
#include "core/folders/RemoteAddress.h"
#include "remote/common/OperationClock.h"
#include "remote/common/RemoteFolderPaths.h"
#include "remote/ftp/FtpOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace rotaplan::ftp {

class FtpConnection;

// A game folder on another machine, reached over FTP or FTPS. Connects when made; the connection
// is kept and made again when lost. Used by one thread at a time; cancel() from any.
class FtpGameFolder : public GameFolder {
public:
    FtpGameFolder(std::string address, const RemoteAddress& remote, Prompter& prompter,
                  FtpOptions options);
    ~FtpGameFolder() override;

    const std::string& address() const override { return paths_.address(); }
    std::string cycleFileName() const override { return paths_.cycleFileName(); }
    std::string mapsFolderName() const override { return paths_.mapsFolderName(); }
    bool hasCycleFile() override;
    bool hasMapsFolder() override;
    LoadedCycleFile readCycleFile() override;
    FileStamp replaceCycleFile(const ContentPieces& content, const FileStamp* expected) override;
    std::unique_ptr<MapsListing> listMaps(const std::string& mask) override;
    // A save here never writes in place: nothing is left half-written to find.
    InterruptedSave interruptedSave(bool) override { return {}; }
    std::string fileName(const std::string& path) const override { return paths_.fileName(path); }
    std::vector<FoundFile> findFiles(const std::vector<std::string>& paths) override;
    std::unique_ptr<FileRanges> openFile(const std::string& path) override;
    LoadedFile readFile(const std::string& path) override;
    FileStamp replaceFile(const std::string& path, const ContentPieces& content,
                          const FileStamp* expected) override;

    // Ends the running call with "Cancelled"; from any thread.
    void cancel() override;

private:
    FtpConnection& connection();
    LoadedFile read(const std::string& onServer, const std::string& shown);

    remote::RemoteFolderPaths paths_;
    remote::OperationClock clock_;
    std::unique_ptr<FtpConnection> connection_;
};

} // namespace rotaplan::ftp
