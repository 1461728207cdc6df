#include "fs/FileSystem.h"

#include "fs/FileSystemInternals.h"

#include <memory>

#include <windows.h>

// Error codes here are the system's own (GetLastError), not errno values.

namespace rotaplan::fs {

std::string executablePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // Cut short to fit: try again with more room.
        path.resize(path.size() * 2);
    }
}

bool isFile(const std::string& path) {
    // The test is a search for the exact name, so a wildcard (the DOS ones '<', '>', '"'
    // included) would match some other file; no file name holds one. A link counts as the entry
    // it is, not as what it names.
    if (path.empty() || !holdsNoNul(path) || path.find_first_of("*?<>\"") != std::string::npos)
        return false;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA(path.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool isDirectory(const std::string& path) {
    if (path.empty() || !holdsNoNul(path))
        return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileStatus fileStatus(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !holdsNoNul(path) ||
        !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return {};
    const bool regular =
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return {true, regular, regular ? size : 0};
}

std::string absolutePath(const std::string& path) {
    // The system would read the text only up to a NUL; such a path is shown as given.
    if (!holdsNoNul(path))
        return path;
    DWORD room = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    while (room != 0) {
        std::string absolute(room, '\0');
        const DWORD length = GetFullPathNameA(path.c_str(), room, absolute.data(), nullptr);
        if (length == 0)
            break;
        if (length < room) {
            absolute.resize(length);
            return absolute;
        }
        // The current folder changed in between and the path grew.
        room = length;
    }
    return path;
}

std::string systemMessage(int code) {
    struct LocalFreer {
        void operator()(char* text) const { LocalFree(text); }
    };
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    const std::unique_ptr<char, LocalFreer> owned(text);
    if (length == 0)
        return "Unknown error " + std::to_string(code);
    return std::string(text, length);
}

} // namespace rotaplan::fs
