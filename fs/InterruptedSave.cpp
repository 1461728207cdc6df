#include "fs/InterruptedSave.h"

#include "fs/AccessError.h"
#include "fs/FileIo.h"
#include "fs/FileIoInternals.h"
#include "fs/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace rotaplan::fs {

namespace {

constexpr std::string_view kMagic = "rotaplan interrupted save\n";

// Named for the file's key, its absolute path or its address, which the copy also holds, so that
// a load by the same path finds it.
std::string copyPathFor(const std::string& key) {
    const std::string folder = interruptedSaveFolder();
    if (folder.empty())
        return {};
    std::uint64_t hash = 14695981039346656037u;
    for (char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    char name[40];
    std::snprintf(name, sizeof name, "save-%016llx.copy", static_cast<unsigned long long>(hash));
    return (std::filesystem::path(folder) / name).string();
}

// The header "<path length> <old length> <new length>\n" after the magic line, then the three.
bool parse(std::string_view bytes, const std::string& key, InterruptedSave& save) {
    if (!bytes.starts_with(kMagic))
        return false;
    bytes.remove_prefix(kMagic.size());
    unsigned long long sizes[3] = {};
    int used = 0;
    const std::string header(bytes.substr(0, bytes.find('\n') + 1));
    if (std::sscanf(header.c_str(), "%llu %llu %llu\n%n", &sizes[0], &sizes[1], &sizes[2], &used) !=
            3 ||
        static_cast<std::size_t>(used) != header.size())
        return false;
    bytes.remove_prefix(header.size());
    if (bytes.size() != sizes[0] + sizes[1] + sizes[2] || bytes.substr(0, sizes[0]) != key)
        return false;
    save.oldContent = bytes.substr(sizes[0], sizes[1]);
    save.newContent = bytes.substr(sizes[0] + sizes[1]);
    return true;
}

LeftFile stateOf(std::string_view now, const InterruptedSave& save) {
    if (now == save.newContent)
        return LeftFile::Saved;
    if (now == save.oldContent) // killed before its first change
        return LeftFile::AsTheWriteLeftIt;
    // Once the room is reserved the file is as long as the longer of the two, the old bytes
    // followed by zeros; the new ones are written from the start.
    const std::string& oldBytes = save.oldContent;
    const std::string& newBytes = save.newContent;
    if (now.size() != std::max(oldBytes.size(), newBytes.size()))
        return LeftFile::ChangedSince;
    std::size_t newPrefix = 0;
    while (newPrefix < newBytes.size() && now[newPrefix] == newBytes[newPrefix])
        ++newPrefix;
    std::size_t oldFrom = now.size();
    while (oldFrom > 0 &&
           now[oldFrom - 1] == (oldFrom - 1 < oldBytes.size() ? oldBytes[oldFrom - 1] : '\0'))
        --oldFrom;
    return oldFrom <= newPrefix ? LeftFile::AsTheWriteLeftIt : LeftFile::ChangedSince;
}

} // namespace

std::optional<InterruptedSave> keepInterruptedSave(const std::string& path,
                                                   std::string_view oldContent,
                                                   std::string_view newContent) {
    return keepInterruptedSaveByKey(absolutePath(path), oldContent, newContent);
}

std::optional<InterruptedSave> findInterruptedSave(const std::string& path) {
    return findInterruptedSaveByKey(absolutePath(path));
}

std::optional<InterruptedSave> keepInterruptedSaveByKey(const std::string& key,
                                                        std::string_view oldContent,
                                                        std::string_view newContent) {
    // Writing over what a killed save left (putting it back, say): the copy already there holds
    // the content from before, and stays until this write has ended.
    if (auto earlier = findInterruptedSaveByKey(key);
        earlier && stateOf(oldContent, *earlier) == LeftFile::AsTheWriteLeftIt)
        return InterruptedSave{earlier->copyPath, {}, {}};
    const std::string copyPath = copyPathFor(key);
    if (copyPath.empty())
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(copyPath).parent_path(), ignored);
    const std::string header = std::to_string(key.size()) + " " +
                               std::to_string(oldContent.size()) + " " +
                               std::to_string(newContent.size()) + "\n";
    const ContentPieces pieces = [&](const PutPiece& put) {
        return put(kMagic) && put(header) && put(key) && put(oldContent) && put(newContent);
    };
    try {
        if (replaceFileByRename(copyPath, pieces))
            return InterruptedSave{copyPath, {}, {}};
    } catch (const AccessError&) {
    }
    return std::nullopt;
}

std::optional<InterruptedSave> findInterruptedSaveByKey(const std::string& key) {
    InterruptedSave save{copyPathFor(key), {}, {}};
    if (save.copyPath.empty() || !isFile(save.copyPath))
        return std::nullopt;
    try {
        if (parse(readWholeFile(save.copyPath), key, save))
            return save;
    } catch (const AccessError&) {
    }
    return std::nullopt;
}

LeftFile leftFileState(const std::string& path, const InterruptedSave& save) {
    return stateOf(readWholeFile(path), save);
}

LeftFile leftContentState(std::string_view content, const InterruptedSave& save) {
    return stateOf(content, save);
}

LeftFile restoreInterruptedSave(const std::string& path, const InterruptedSave& save) {
    const LeftFile state = leftFileState(path, save);
    if (state == LeftFile::AsTheWriteLeftIt)
        replaceFile(path, save.oldContent);
    if (state != LeftFile::ChangedSince)
        discardInterruptedSave(save);
    return state;
}

void discardInterruptedSave(const InterruptedSave& save) {
    std::error_code ignored;
    std::filesystem::remove(save.copyPath, ignored);
}

} // namespace rotaplan::fs
