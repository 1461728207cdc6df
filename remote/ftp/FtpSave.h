#pragma once

#include "fs/FileIo.h"
#include "remote/common/RemoteSave.h"
#include "remote/ftp/FtpConnection.h"

#include <string>

namespace rotaplan::ftp {

using remote::remotePath;
using remote::SaveTarget;

// Replaces the file's whole content so that it always holds the old content or the new: a new
// file uploaded beside it under a hidden name, given the old one's mode where the server lets
// it, then renamed over it (through a backup name where the server won't rename over a file).
// With `expected`, a file whose size or time differ is refused with FileChanged. Gives the stamp
// of the file written. Throws AccessError; the connection keeps notes of what could not be
// kept.
fs::FileStamp replaceRemoteFile(FtpConnection& connection, const SaveTarget& target,
                                const fs::ContentPieces& content, const fs::FileStamp* expected);

// Removes what saves that ended half-way left beside the file, once old enough that no running
// save can still be writing it; a backup is put back when the file itself is missing.
void dealWithLeftovers(FtpConnection& connection, const SaveTarget& target);

// What tells one state of a remote file from another: its size and modification time.
fs::FileStamp stampOf(const RemoteFile& file);

} // namespace rotaplan::ftp
