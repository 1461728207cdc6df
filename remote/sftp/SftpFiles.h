#pragma once

#include "fs/FileIo.h"
#include "remote/common/ListingBound.h"
#include "remote/common/RemoteBounds.h"
#include "remote/common/RemoteSave.h"
#include "remote/sftp/SshConnection.h"

#include <libssh/sftp.h>

#include <cstdint>
#include <memory>
#include <string>

namespace rotaplan::sftp {

using remote::kLargestFile;

struct AttributesFree {
    void operator()(sftp_attributes attributes) const { sftp_attributes_free(attributes); }
};
using Attributes = std::unique_ptr<sftp_attributes_struct, AttributesFree>;

struct FileClose {
    void operator()(sftp_file file) const { sftp_close(file); }
};
using File = std::unique_ptr<sftp_file_struct, FileClose>;

// Bytes per read or write request.
inline constexpr std::size_t kChunk = 64 * 1024;
// Read requests sent ahead of the answers while reading a file.
inline constexpr std::size_t kReadsAhead = 16;

using remote::remotePath;

// What tells one state of a remote file from another: its size and modification time.
fs::FileStamp stampOf(const sftp_attributes_struct& attributes);

// The attributes of the path, links followed; nothing when the server has none to give.
Attributes statPath(SshConnection& connection, const std::string& path);

// Opens the file to read, refusing what is not a regular file before the open, which would hang
// the server on a FIFO; `attributes` are the file's, links followed. Throws AccessError "Cannot
// open file" naming `shownName`.
File openRegularFile(SshConnection& connection, const std::string& path,
                     const std::string& shownName, Attributes& attributes);

// The open file's `size` bytes, the size the server reported for it, read with requests sent
// ahead. A server may answer a read with less than asked for: the rest is asked for again. Throws
// AccessError "Cannot read file" naming `shownName` when it sends fewer bytes or more.
std::string readWhole(SshConnection& connection, sftp_file file, std::uint64_t size,
                      const std::string& shownName);

// Writes all of it at the file's position; false, with the connection's error, when it can't.
bool writeAll(SshConnection& connection, sftp_file file, std::string_view data);

// The entries of a folder as the server lists them, bounded by the listing limits.
class FolderEntries {
public:
    // Lists nothing when the server won't open the folder; the connection tells whether it was
    // lost.
    FolderEntries(SshConnection& connection, const std::string& path, std::string shownName,
                  const remote::ListingLimits& limits);
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;
    ~FolderEntries();

    // The next entry; nothing at the end. Throws AccessError "Cannot read folder" naming the
    // folder when the server fails, or sends more than the limits.
    Attributes next();

private:
    SshConnection& connection_;
    std::string shownName_;
    remote::ListingBound bound_;
    sftp_dir dir_ = nullptr;
};

} // namespace rotaplan::sftp
