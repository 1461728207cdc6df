#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rotaplan::fs {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
// Every character that ends the folder part of a path, a drive's colon included.
inline constexpr const char* kFolderEnds = "\\/:";
#else
inline constexpr char kSeparator = '/';
inline constexpr const char* kFolderEnds = "/";
#endif

// The running executable's full path.
std::string executablePath();

// False for a text the system would cut short at a NUL inside, so that it never names another file.
inline bool holdsNoNul(const std::string& path) { return path.find('\0') == std::string::npos; }

// The path up to and with its last separator, so that a name appended lands beside the file;
// empty when the path has none.
std::string folderPart(const std::string& path);

// True when the name exists and is not a folder (links followed).
bool isFile(const std::string& path);
// True when the name exists and is a folder (links followed).
bool isDirectory(const std::string& path);

// What a name is, links followed: nothing, a regular file of a size, or something else.
struct FileStatus {
    bool exists = false;
    bool regularFile = false;
    std::uint64_t size = 0;
};
FileStatus fileStatus(const std::string& path);

// The path made absolute against the current folder, as the error messages show it.
std::string absolutePath(const std::string& path);

// The operating system's text for an error code, without trailing blanks, control characters
// and full stops.
std::string systemErrorText(int code);

// "Cannot open file "%s". %s" and "Cannot create file "%s". %s".
std::string openErrorMessage(const std::string& path, int code);
std::string createErrorMessage(const std::string& path, int code);

} // namespace rotaplan::fs
