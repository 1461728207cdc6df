#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rotaplan::fs {

// A file written in place is, while the write runs, part new and part old: a save killed then
// would leave neither content. So the old bytes, and the new ones, are kept in the user's cache
// folder until the write has ended and been flushed. A copy found later is what such a save
// left behind. A write in place first makes the file as long as the longer content, its old
// bytes followed by zeros, then writes the new ones from the start.

struct InterruptedSave {
    std::string copyPath;
    std::string oldContent;
    std::string newContent;
};

// The folder the copies go to: $XDG_CACHE_HOME/rotaplan, else ~/.cache/rotaplan; on Windows
// %LOCALAPPDATA%\rotaplan. Empty when none is known, and then no copy is kept.
std::string interruptedSaveFolder();

// Keeps the copy for a write in place of the file: its path alone, for the discard; nothing when
// it could not be kept.
std::optional<InterruptedSave> keepInterruptedSave(const std::string& path,
                                                   std::string_view oldContent,
                                                   std::string_view newContent);

// The copy that an interrupted save of the file left, if any.
std::optional<InterruptedSave> findInterruptedSave(const std::string& path);

// The same for a file known by a key rather than a path of this machine: a file on a server, by
// its address. The copy holds the key, so that two files never mix.
std::optional<InterruptedSave> keepInterruptedSaveByKey(const std::string& key,
                                                        std::string_view oldContent,
                                                        std::string_view newContent);
std::optional<InterruptedSave> findInterruptedSaveByKey(const std::string& key);

enum class LeftFile {
    AsTheWriteLeftIt, // the new bytes up to some point, the old ones after it
    Saved,            // the write had ended: the new content whole
    ChangedSince,     // anything else: the file has been written since
};

LeftFile leftFileState(const std::string& path, const InterruptedSave& save);
// What a file with this content is to the save.
LeftFile leftContentState(std::string_view content, const InterruptedSave& save);

// Puts the old content back, the safe way a save writes, only when the file is still as the
// interrupted write left it, and then removes the copy; removes it as well when the write had
// ended. Gives the state found. Throws AccessError when the file cannot be read or written.
LeftFile restoreInterruptedSave(const std::string& path, const InterruptedSave& save);

void discardInterruptedSave(const InterruptedSave& save);

} // namespace rotaplan::fs
