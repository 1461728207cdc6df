/*
 * Wraps libssh's SFTP calls so each one is timed by the connection's stall watchdog, and the bytes
 * moved are reported to its clock. A file is stat'ed before it is opened, so anything that isn't
 * regular is refused without an open. readWhole keeps up to kReadsAhead asynchronous reads queued
 * and takes the answers in order into one preallocated buffer. It asks again for whatever a short
 * answer left out, then ends with a one-byte read at the size, which must come back empty.
 * FolderEntries holds an open directory handle and counts each entry's name bytes against the
 * listing bound.
 */
#include "remote/sftp/SftpFiles.h"

#include "fs/AccessError.h"
#include "remote/common/SizeMismatch.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>

namespace rotaplan::sftp {

fs::FileStamp stampOf(const sftp_attributes_struct& attributes) {
    fs::FileStamp stamp;
    stamp.exists = true;
    stamp.size = attributes.size;
    // mtime64 is used when the server filled it in; a 0 there falls back to the 32-bit mtime.
    stamp.modified = attributes.mtime64 != 0 ? static_cast<std::int64_t>(attributes.mtime64)
                                             : static_cast<std::int64_t>(attributes.mtime);
    return stamp;
}

Attributes statPath(SshConnection& connection, const std::string& path) {
    const StallWatchdog::Call call(connection.watchdog());
    return Attributes(sftp_stat(connection.sftp(), path.c_str()));
}

File openRegularFile(SshConnection& connection, const std::string& path,
                     const std::string& shownName, Attributes& attributes) {
    const auto fail = [&](const std::string& why) {
        throw AccessError("Cannot open file \"" + shownName + "\". " + why);
    };
    attributes = statPath(connection, path);
    if (!attributes)
        fail(connection.lastError());
    // sftp_stat follows links, so a link to a regular file passes, with its target's attributes.
    if (attributes->type != SSH_FILEXFER_TYPE_REGULAR)
        fail("It is not a regular file");
    File file;
    {
        const StallWatchdog::Call call(connection.watchdog());
        file.reset(sftp_open(connection.sftp(), path.c_str(), O_RDONLY, 0));
    }
    if (!file)
        fail(connection.lastError());
    return file;
}

std::string readWhole(SshConnection& connection, sftp_file file, std::uint64_t size,
                      const std::string& shownName) {
    const auto fail = [&](const std::string& why) {
        throw AccessError("Cannot read file \"" + shownName + "\". " + why);
    };
    // Reads are asked for several at a time, so that a distant server's round trip is waited
    // out once for all of them rather than once for each. One more, at the end, must find the
    // end of the file there.
    struct Request {
        std::uint32_t id;
        std::uint64_t offset;
        std::uint32_t size;
    };
    std::deque<Request> waiting;
    auto ask = [&](std::uint64_t offset, std::uint32_t length) {
        const StallWatchdog::Call call(connection.watchdog());
        // The seek sets where the async read starts; a failed seek is handled like a failed
        // request, with id -1.
        const int id = sftp_seek64(file, offset) == 0 ? sftp_async_read_begin(file, length) : -1;
        if (id < 0)
            fail(connection.lastError());
        waiting.push_back({static_cast<std::uint32_t>(id), offset, length});
    };
    // The answers still on their way are taken first, or they would stay queued.
    auto giveUp = [&](const std::string& why) {
        // Stops early once the connection is unusable, since no answers would come; whatever is
        // read into `rest` is thrown away.
        for (std::string rest(kChunk, '\0'); connection.usable() && !waiting.empty();
             waiting.pop_front()) {
            const StallWatchdog::Call call(connection.watchdog());
            sftp_seek64(file, waiting.front().offset);
            sftp_async_read(file, rest.data(), waiting.front().size, waiting.front().id);
        }
        fail(why);
    };
    // Checked before the allocation, so a reported size can't ask for an unbounded buffer.
    if (size > kLargestFile)
        fail(remote::largerThanTheBound());
    std::string content;
    try {
        content.assign(static_cast<std::size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        throw AccessError("Out of memory");
    }
    // A server that answers with less keeps doing so: later requests ask for no more.
    std::uint32_t chunk = kChunk;
    std::uint64_t next = 0;
    bool endAsked = false;
    char beyond = 0;
    // Runs until every byte has been asked for, the end probe has gone out, and every pending
    // answer has been taken.
    while (next < size || !endAsked || !waiting.empty()) {
        // Refills the queue up to kReadsAhead, with the end probe sent only after the last data
        // request. With size 100000 and kChunk 65536, the requests are 65536 bytes at 0, then
        // 34464 at 65536, then 1 byte at 100000.
        while (waiting.size() < kReadsAhead && (next < size || !endAsked)) {
            if (next < size) {
                const auto length =
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk, size - next));
                ask(next, length);
                next += length;
            } else {
                ask(size, 1);
                endAsked = true;
            }
        }
        const Request request = waiting.front();
        waiting.pop_front();
        // Only the end probe has an offset equal to the size; it reads into `beyond`, a single
        // spare byte.
        const bool atEnd = request.offset == size;
        int n = 0;
        {
            const StallWatchdog::Call call(connection.watchdog());
            // libssh answers every read after one that met the end of the file with 0, unasked,
            // until the file is sought: a gap left by a short answer would be taken for the end.
            sftp_seek64(file, request.offset);
            n = sftp_async_read(file, atEnd ? &beyond : content.data() + request.offset,
                                request.size, request.id);
        }
        if (n < 0)
            giveUp(connection.lastError());
        const auto got = static_cast<std::uint32_t>(n);
        connection.watchdog().clock().moved(got);
        // Any byte at the reported size means the server holds more than stat said.
        if (atEnd && got > 0)
            giveUp(remote::sentMoreBytes(size));
        if (atEnd)
            continue;
        // Zero bytes before the size means the server's data ends early.
        if (got == 0)
            giveUp(remote::sentFewerBytes(request.offset, size));
        // Say 65536 bytes are asked for at 0 and 40000 arrive: 25536 are asked for again at 40000,
        // and chunk drops to 40000 for later requests. Each answer lands at its own request's
        // offset, so the reissue can queue behind others.
        if (got < request.size) {
            chunk = std::min(chunk, got);
            ask(request.offset + got, request.size - got);
        }
    }
    return content;
}

bool writeAll(SshConnection& connection, sftp_file file, std::string_view data) {
    while (!data.empty()) {
        // sftp_write may write less than asked; the view moves past what was written and the rest
        // is retried.
        const std::size_t size = std::min(data.size(), kChunk);
        const StallWatchdog::Call call(connection.watchdog());
        const ssize_t n = sftp_write(file, data.data(), size);
        // A write of 0 counts as a failure too, so a server that accepts nothing can't keep this
        // looping.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
        connection.watchdog().clock().moved(static_cast<std::uint64_t>(n));
    }
    return true;
}

FolderEntries::FolderEntries(SshConnection& connection, const std::string& path,
                             std::string shownName, const remote::ListingLimits& limits)
    : connection_(connection), shownName_(std::move(shownName)), bound_(limits, shownName_) {
    const StallWatchdog::Call call(connection_.watchdog());
    // A failed open leaves dir_ null, and next then returns nothing.
    dir_ = sftp_opendir(connection_.sftp(), path.c_str());
}

FolderEntries::~FolderEntries() {
    if (dir_ != nullptr)
        sftp_closedir(dir_);
}

Attributes FolderEntries::next() {
    if (dir_ == nullptr)
        return {};
    Attributes entry;
    {
        const StallWatchdog::Call call(connection_.watchdog());
        entry.reset(sftp_readdir(connection_.sftp(), dir_));
    }
    if (!entry) {
        // A null entry means either the end or a failure; only the directory's EOF flag tells the
        // two apart.
        if (sftp_dir_eof(dir_) == 0)
            throw AccessError("Cannot read folder \"" + shownName_ + "\". " +
                              connection_.lastError());
        return {};
    }
    // What the server sent of it: the name, and the long name "ls -l" would show.
    const std::uint64_t bytes = (entry->name != nullptr ? std::strlen(entry->name) : 0) +
                                (entry->longname != nullptr ? std::strlen(entry->longname) : 0);
    // May throw once the listing exceeds its limits; the same bytes also count as progress for the
    // watchdog.
    bound_.count(bytes);
    connection_.watchdog().clock().moved(bytes);
    return entry;
}

} // namespace rotaplan::sftp
