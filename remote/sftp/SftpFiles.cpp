#include "SftpFiles.h"

#include "PlatformError.h"

#include <algorithm>
#include <new>

namespace rotaplan::sftp {

std::string remotePath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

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
        throw PlatformError("Cannot read file \"" + shownName + "\". " + why);
    };
    std::string content;
    try {
        for (;;) {
            const std::size_t used = content.size();
            if (used > kLargestFile)
                fail("It is larger than " + std::to_string(kLargestFile / (1024 * 1024)) + " MiB");
            content.resize(used + kChunk);
            ssize_t n = 0;
            {
                const StallWatchdog::Call call(connection.watchdog());
                n = sftp_read(file, content.data() + used, kChunk);
            }
            if (n < 0)
                fail(connection.lastError());
            content.resize(used + static_cast<std::size_t>(n));
            if (n == 0)
                break;
        }
    } catch (const std::bad_alloc&) {
        throw PlatformError("Out of memory");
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
