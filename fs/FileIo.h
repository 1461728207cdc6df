#pragma once

#include "fs/AccessError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rotaplan::fs {

// What tells one state of a file from another without reading it again: which file it is, its
// size and the time it was last written. A missing file has a stamp too.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t identity = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    bool operator==(const FileStamp&) const = default;
};

// A file that could not be opened for reading: "Cannot open file "%s". %s", and the system's
// error code.
class OpenError : public AccessError {
public:
    OpenError(const std::string& path, int code);
    int code() const { return code_; }
    // No file has the name (nor, on Windows, its folder).
    bool fileMissing() const;

private:
    int code_;
};

// Reads the whole file while holding a shared lock, so that a save in another Rotaplan process
// (which holds an exclusive one) makes it fail instead of reading a file being replaced.
// Refuses what is not a regular file. Throws OpenError, or AccessError when the read fails.
// `stamp` gets the stamp of the file read.
std::string readWholeFile(const std::string& path, FileStamp* stamp = nullptr);

// The writing calls of a save, replaceable so that tests can make them fail.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    // As write(2): the bytes written, or -1 with errno set.
    virtual long write(int fd, const char* data, std::size_t size);
    // As fsync(2).
    virtual int sync(int fd);

    static FileWriter& system();
};

// Replaces the file's whole content without ever leaving it cut: the new content goes to a
// fresh file beside it that is flushed and renamed over it. A link is followed and kept; the
// file's permission bits are kept. When no file can be made beside it but the file itself is
// writable, it is rewritten in place, its room reserved first.
// A file that cannot be opened for reading and writing (read-only, a folder, locked by another
// Rotaplan) is refused, as an unshared open for writing on Windows refuses it.
// With `expected`, a file whose stamp differs (another program wrote it since it was read) is
// refused with FileChanged before anything is written. Gives the stamp of the file written.
// Throws AccessError: the create error when the file cannot be replaced (untouched), or
// "Stream write error" when writing failed (untouched as well: in place, the old bytes go back).
FileStamp replaceFile(const std::string& path, std::string_view content,
                      FileWriter& writer = FileWriter::system(),
                      const FileStamp* expected = nullptr);

// A content handed over in pieces, in order, to `put`, so that a large one need not be copied
// into one buffer first. Gives false as soon as `put` does.
using PutPiece = std::function<bool(std::string_view piece)>;
using ContentPieces = std::function<bool(const PutPiece& put)>;

// As above, with the content given in pieces.
FileStamp replaceFile(const std::string& path, const ContentPieces& content,
                      FileWriter& writer = FileWriter::system(),
                      const FileStamp* expected = nullptr);

} // namespace rotaplan::fs
