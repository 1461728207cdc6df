/*
 * The POSIX half of the file system calls: stat answers the file, folder and status tests,
 * std::filesystem the executable's and absolute paths, strerror the error text.
 */
#include "fs/FileSystem.h"

#include "fs/FileSystemInternals.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace rotaplan::fs {

std::string executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Empty when the link cannot be read.
    return ec ? std::string() : path.string();
}

bool isFile(const std::string& path) {
    struct stat st {};
    // An empty path, or one with a NUL, is refused before stat; stat follows links, so a link to a
    // folder is not a file.
    return !path.empty() && holdsNoNul(path) && ::stat(path.c_str(), &st) == 0 &&
           !S_ISDIR(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && holdsNoNul(path) && ::stat(path.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

FileStatus fileStatus(const std::string& path) {
    struct stat st {};
    if (path.empty() || !holdsNoNul(path) || ::stat(path.c_str(), &st) != 0)
        return {};
    return {true, S_ISREG(st.st_mode),
            S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0};
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    // On failure the message shows the path as given.
    return ec ? path : absolute.string();
}

std::string systemMessage(int code) { return std::strerror(code); }

} // namespace rotaplan::fs
