/*
 * Paths and error messages shared by both systems: the messages join the absolute path with the
 * system's error text, trimmed at its end.
 */
#include "fs/FileSystem.h"

#include "fs/FileSystemInternals.h"

namespace rotaplan::fs {

std::string folderPart(const std::string& path) {
    const auto cut = path.find_last_of(kFolderEnds);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string systemErrorText(int code) {
    std::string text = systemMessage(code);
    while (!text.empty()) {
        unsigned char last = static_cast<unsigned char>(text.back());
        // Trims from the end: "Access is denied.\r\n" loses '\n', '\r' and '.' in turn, giving
        // "Access is denied".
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
