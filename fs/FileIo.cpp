#include "fs/FileIo.h"

#include "fs/AccessError.h"
#include "fs/FileIoInternals.h"
#include "fs/FileSystem.h"
#include "fs/InterruptedSave.h"

#include <cerrno>
#include <new>
#include <optional>
#include <random>

namespace rotaplan::fs {

namespace {

constexpr std::string_view kSuffixAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 12;
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string randomSuffix() {
    // Seeded afresh for every name: processes forked from one another must not make the same
    // names, or the files that killed saves leave behind would use up all the tries.
    std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kSuffixAlphabet.size() - 1);
    std::string suffix(kSuffixLength, 'x');
    for (char& c : suffix)
        c = kSuffixAlphabet[pick(generator)];
    return suffix;
}

// False as soon as a write fails or takes nothing.
bool writeAll(FileWriter& writer, int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        long n = writer.write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(FileWriter& writer, int fd, const ContentPieces& content) {
    return content([&](std::string_view piece) { return writeAll(writer, fd, piece); });
}

// The size is a hint only: the file is read to its end, however long it has become.
std::string readToEnd(int fd, std::size_t size) {
    std::string content;
    try {
        // Room past the size, so that the end shows without growing the buffer.
        content.resize(size + 4096);
        std::size_t used = 0;
        for (;;) {
            used += readUpTo(content.data() + used, content.size() - used,
                             [&](char* at, std::size_t count, std::size_t) {
                                 return readDescriptor(fd, at, count);
                             });
            if (used < content.size())
                break;
            content.resize(content.size() * 2);
        }
        content.resize(used);
    } catch (const std::bad_alloc&) {
        throw AccessError("Out of memory");
    } catch (const std::length_error&) {
        throw AccessError("Out of memory");
    }
    return content;
}

// Writes the content into the new file beside the target, flushes and closes it. On any failure
// the new file goes, and the save fails with "Stream write error" (or what the content threw).
void fillTemporary(FileWriter& writer, Replacement& target, FileDescriptor& temp,
                   const ContentPieces& content) {
    bool written = false;
    try {
        written = writeAll(writer, temp.get(), content) && writer.sync(temp.get()) == 0 &&
                  closeDescriptor(temp.release()) == 0;
    } catch (...) {
        target.discardTemporary();
        throw;
    }
    if (!written) {
        target.discardTemporary();
        throw AccessError(kStreamWriteError);
    }
}

// Writes the content over the file's own bytes, for when no file can be made beside it. The old
// bytes are kept in memory first, so that a failure part-way can put them back, and in the cache
// folder until the write has ended, so that a kill part-way can be undone by the next run.
void rewriteInPlace(const std::string& path, int fd, std::size_t oldSize,
                    const ContentPieces& content, FileWriter& writer) {
    const std::string old = readToEnd(fd, oldSize);
    std::string fresh;
    content([&](std::string_view piece) {
        fresh.append(piece);
        return true;
    });
    const std::optional<InterruptedSave> copy = keepInterruptedSave(path, old, fresh);
    auto dropCopy = [&] {
        if (copy)
            discardInterruptedSave(*copy);
    };
    // The copy stays while the file may hold anything but one whole content.
    auto putBack = [&] {
        // Into room the old bytes held before, with the plain calls rather than the failed writer.
        if (seekToStart(fd) && writeAll(FileWriter::system(), fd, old) &&
            truncateTo(fd, old.size()) && FileWriter::system().sync(fd) == 0)
            dropCopy();
    };
    if (!seekToStart(fd)) {
        dropCopy();
        throw AccessError(kStreamWriteError);
    }
    // Reserving the room first means a full disk is found before a byte is overwritten.
    bool written = false;
    try {
        written = (fresh.empty() || reserveRoom(fd, fresh.size())) &&
                  writeAll(writer, fd, std::string_view(fresh)) && truncateTo(fd, fresh.size()) &&
                  writer.sync(fd) == 0;
    } catch (...) {
        putBack();
        throw;
    }
    if (!written) {
        putBack();
        throw AccessError(kStreamWriteError);
    }
    dropCopy();
}

FileStamp oldStamp(Replacement& target) {
    return target.file().valid() ? stampOf(target.file().get()) : FileStamp{};
}

} // namespace

std::string temporaryNameFor(const std::string& name) {
    return "." + name + "." + randomSuffix() + std::string(kTemporaryEnd);
}

bool isTemporaryNameFor(const std::string& name, const std::string& candidate) {
    const std::string start = "." + name + ".";
    if (candidate.size() != start.size() + kSuffixLength + kTemporaryEnd.size() ||
        candidate.compare(0, start.size(), start) != 0 ||
        candidate.compare(start.size() + kSuffixLength, std::string::npos, kTemporaryEnd) != 0)
        return false;
    const std::string_view suffix = std::string_view(candidate).substr(start.size(), kSuffixLength);
    return suffix.find_first_not_of(kSuffixAlphabet) == std::string_view::npos;
}

long FileWriter::write(int fd, const char* data, std::size_t size) {
    return writeDescriptor(fd, data, size);
}

int FileWriter::sync(int fd) { return syncDescriptor(fd); }

FileWriter& FileWriter::system() {
    static FileWriter writer;
    return writer;
}

OpenError::OpenError(const std::string& path, int code)
    : AccessError(openErrorMessage(path, code)), code_(code) {}

bool OpenError::fileMissing() const { return isMissingFileError(code_); }

std::string readWholeFile(const std::string& path, FileStamp* stamp) {
    if (!holdsNoNul(path))
        throw OpenError(path, kFileNotFoundError);
    std::size_t size = 0;
    int error = 0;
    FileDescriptor fd = openForReading(path, size, error);
    if (!fd.valid())
        throw OpenError(path, error);
    if (stamp != nullptr)
        *stamp = stampOf(fd.get());
    return readToEnd(fd.get(), size);
}

FileStamp replaceFile(const std::string& path, std::string_view content, FileWriter& writer,
                      const FileStamp* expected) {
    const ContentPieces whole = [content](const PutPiece& put) { return put(content); };
    return replaceFile(path, whole, writer, expected);
}

bool replaceFileByRename(const std::string& path, const ContentPieces& content) {
    if (!holdsNoNul(path))
        return false;
    Replacement target(path);
    int error = 0;
    FileDescriptor& temp = target.createTemporary(error);
    if (!temp.valid())
        return false;
    fillTemporary(FileWriter::system(), target, temp, content);
    return target.commit() == 0;
}

FileStamp replaceFile(const std::string& path, const ContentPieces& content, FileWriter& writer,
                      const FileStamp* expected) {
    if (!holdsNoNul(path))
        throw AccessError(createErrorMessage(path, kInvalidNameError));
    Replacement target(path);
    // Compared while the file is held, so that no other Rotaplan can change it after the look.
    if (expected != nullptr && oldStamp(target) != *expected)
        throw FileChanged(path + " was changed by another program since it was read");
    int error = 0;
    FileDescriptor& temp = target.createTemporary(error);
    if (!temp.valid()) {
        if (!target.file().valid())
            throw AccessError(createErrorMessage(path, error));
        rewriteInPlace(path, target.file().get(), target.fileSize(), content, writer);
        return stampOf(target.file().get());
    }
    fillTemporary(writer, target, temp, content);
    if (const int refused = target.commit(); refused != 0) {
        target.discardTemporary();
        // A mount point or a folder that lets the file be written but not replaced.
        if (!target.file().valid() || !inPlaceAfterRefusedRename(refused))
            throw AccessError(createErrorMessage(path, refused));
        rewriteInPlace(path, target.file().get(), target.fileSize(), content, writer);
        return stampOf(target.file().get());
    }
    return target.committedStamp();
}

} // namespace rotaplan::fs
