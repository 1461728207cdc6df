#include "remote/sftp/SftpFiles.h"

#include "fs/AccessError.h"

#include <algorithm>
#include <deque>
#include <new>
#include <optional>

namespace rotaplan::sftp {

fs::FileStamp stampOf(const sftp_attributes_struct& attributes) {
    fs::FileStamp stamp;
    stamp.exists = true;
    stamp.size = attributes.size;
    stamp.modified = attributes.mtime64 != 0 ? static_cast<std::int64_t>(attributes.mtime64)
                                             : static_cast<std::int64_t>(attributes.mtime);
    return stamp;
}

Attributes statPath(SshConnection& connection, const std::string& path) {
    const StallWatchdog::Call call(connection.watchdog());
    return Attributes(sftp_stat(connection.sftp(), path.c_str()));
}

std::string readRest(SshConnection& connection, sftp_file file, const std::string& shownName) {
    auto fail = [&](const std::string& why) {
        throw AccessError("Cannot read file \"" + shownName + "\". " + why);
    };
    // Reads are asked for several at a time, so that a distant server's round trip is waited
    // out once for all of them rather than once for each.
    struct Request {
        std::uint32_t id;
        std::uint64_t offset;
        std::uint32_t size;
    };
    std::deque<Request> waiting;
    auto ask = [&](std::uint64_t offset, std::uint32_t size) {
        const StallWatchdog::Call call(connection.watchdog());
        const int id = sftp_seek64(file, offset) == 0 ? sftp_async_read_begin(file, size) : -1;
        if (id < 0)
            fail(connection.lastError());
        waiting.push_back({static_cast<std::uint32_t>(id), offset, size});
    };
    const std::uint64_t start = sftp_tell64(file);
    std::uint64_t next = start;
    std::uint64_t end = start;
    std::optional<std::uint64_t> endOfFile;
    std::string content;
    try {
        for (;;) {
            while (!endOfFile && waiting.size() < kReadsAhead) {
                if (next - start > kLargestFile)
                    fail(remote::largerThanTheBound());
                ask(next, static_cast<std::uint32_t>(kChunk));
                next += kChunk;
            }
            if (waiting.empty())
                break;
            const Request request = waiting.front();
            waiting.pop_front();
            const std::size_t at = static_cast<std::size_t>(request.offset - start);
            content.resize(std::max(content.size(), at + request.size));
            int n = 0;
            {
                const StallWatchdog::Call call(connection.watchdog());
                n = sftp_async_read(file, content.data() + at, request.size, request.id);
            }
            if (n < 0) {
                const std::string why = connection.lastError();
                // The answers still on their way are taken, or they would stay queued.
                for (std::string rest(kChunk, '\0'); connection.usable() && !waiting.empty();
                     waiting.pop_front()) {
                    const StallWatchdog::Call call(connection.watchdog());
                    sftp_async_read(file, rest.data(), waiting.front().size, waiting.front().id);
                }
                fail(why);
            }
            const auto got = static_cast<std::uint32_t>(n);
            if (got == 0) {
                endOfFile = std::min(endOfFile.value_or(request.offset), request.offset);
                continue;
            }
            end = std::max(end, request.offset + got);
            // A server may send less than asked for without being at the end.
            if (got < request.size)
                ask(request.offset + got, request.size - got);
        }
        content.resize(static_cast<std::size_t>(std::min(end, endOfFile.value_or(end)) - start));
    } catch (const std::bad_alloc&) {
        throw AccessError("Out of memory");
    }
    return content;
}

bool writeAll(SshConnection& connection, sftp_file file, std::string_view data) {
    while (!data.empty()) {
        const std::size_t size = std::min(data.size(), kChunk);
        const StallWatchdog::Call call(connection.watchdog());
        const ssize_t n = sftp_write(file, data.data(), size);
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace rotaplan::sftp
