#pragma once

#include "fs/AccessError.h"
#include "fs/FileIo.h"
#include "remote/common/RemoteSave.h"
#include "remote/sftp/PosixRename.h"
#include "remote/sftp/SftpOptions.h"
#include "remote/sftp/SshConnection.h"

#include <string>

namespace rotaplan::sftp {

using remote::SaveTarget;

// Replaces the file's whole content so that it always holds the old content or the new: a new
// file beside it, flushed, given the old one's mode and owner, then renamed over it (in one step
// where the server can, else through a backup name); written in place where no file can be made
// beside it, or the file is a link, the old bytes kept to be put back, and the old and new
// content kept in the cache folder under `copyKey` until the write has ended, for a save killed
// part-way. With `expected`, a file whose size or time differ is refused with FileChanged. Gives
// the stamp of the file written. Throws AccessError, InPlaceWriteCut when the connection was lost
// during a write in place.
fs::FileStamp replaceRemoteFile(SshConnection& connection, PosixRename& posixRename,
                                const SaveTarget& target, const fs::ContentPieces& content,
                                const fs::FileStamp* expected, const SftpOptions& options,
                                const std::string& copyKey);

// An in-place write cut short by the loss of the connection: the file may hold part of the new
// content, and the old content must go back over a new connection.
class InPlaceWriteCut : public AccessError {
public:
    InPlaceWriteCut(const std::string& message, std::string old)
        : AccessError(message), old_(std::move(old)) {}
    const std::string& oldContent() const { return old_; }

private:
    std::string old_;
};

// Writes the content back over the file in place, and removes the copy kept under `copyKey` for
// the write it undoes. False when it can't.
bool putBackInPlace(SshConnection& connection, const SaveTarget& target, const std::string& old,
                    const std::string& copyKey);

// Removes what saves that ended half-way left beside the file, once old enough that no running
// save can still be writing it; a backup is put back when the file itself is missing.
void dealWithLeftovers(SshConnection& connection, const SaveTarget& target,
                       const remote::ListingLimits& limits);

} // namespace rotaplan::sftp
