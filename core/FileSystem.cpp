/*
 * Answers questions about paths through stat and std::filesystem, and builds the messages for a
 * file that cannot be opened or created from the path made absolute and the system's text for the
 * error code.
 */
#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan::fs {

// Gives an empty string when /proc/self/exe cannot be read as a link, for example where /proc is
// not mounted.
std::string executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

// Anything stat finds that is not a directory counts, devices and FIFOs included; stat follows
// links, so a link to a folder is not a file.
bool isFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && isWholePath(path) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && isWholePath(path) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// On failure the path comes back as given, so a message still names the file.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

// Strips trailing spaces, periods and control bytes, so that a text ending in ". \n" loses all
// three and the message ends cleanly.
std::string systemErrorText(int code) {
    std::string text = std::strerror(code);
    while (!text.empty()) {
        unsigned char last = static_cast<unsigned char>(text.back());
        if (last != ' ' && last != '.' && last >= 32 && last != 127)
            break;
        text.pop_back();
    }
    return text;
}

std::string openErrorMessage(const std::string& path, int code) {
    return "Cannot open file \"" + absolutePath(path) + "\". " + systemErrorText(code);
}

std::string createErrorMessage(const std::string& path, int code) {
    return "Cannot create file \"" + absolutePath(path) + "\". " + systemErrorText(code);
}

} // namespace rotaplan::fs
