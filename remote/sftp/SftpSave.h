#pragma once

#include "FileIo.h"
#include "PosixRename.h"
#include "SftpOptions.h"
#include "SshConnection.h"

#include <string>

namespace rotaplan::sftp {

// Where a save writes: the folder on the server, the file's name in it, and the file as messages
// name it.
struct SaveTarget {
    std::string folder;
    std::string name;
    std::string shownName;
};

// Replaces the file's whole content so that it always holds the old content or the new: a new
// file beside it, flushed, given the old one's mode and owner, then renamed over it (in one step
// where the server can, else through a backup name); written in place, the old bytes kept to be
// put back, where no file can be made beside it. With `expected`, a file whose size or time
// differ is refused with FileChanged. Gives the stamp of the file written. Throws PlatformError.
fs::FileStamp replaceRemoteFile(SshConnection& connection, PosixRename& posixRename,
                                const SaveTarget& target, const fs::ContentPieces& content,
                                const fs::FileStamp* expected, const SftpOptions& options);

// Removes what saves that ended half-way left beside the file, once old enough that no running
// save can still be writing it; a backup is put back when the file itself is missing.
void dealWithLeftovers(SshConnection& connection, const SaveTarget& target);

} // namespace rotaplan::sftp
