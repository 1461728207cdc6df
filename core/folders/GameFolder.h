#pragma once

#include "core/folders/FileRanges.h"
#include "fs/FileIo.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

using fs::ContentPieces;
using fs::FileStamp;
using fs::PutPiece;

// A file as it was read, and the stamp that tells later whether it still is.
struct LoadedFile {
    std::string bytes;
    FileStamp stamp;
};
using LoadedCycleFile = LoadedFile;

// What a save written in place and killed part-way left of mapcycle.txt.
struct InterruptedSave {
    enum class State {
        None,         // no such save, or it had ended
        PartWritten,  // the file is part new, part old; its old content is kept aside
        Restored,     // the old content was put back
        ChangedSince, // the file was written since; the old content is still kept aside
    };
    State state = State::None;
    // Where the old content is kept, as messages name it.
    std::string copy = {};
};

// The entries of a maps folder, one at a time, in the order the folder gives them.
class MapsListing {
public:
    virtual ~MapsListing() = default;
    // The next name that matches the mask; false at the end, or when the folder can't be read.
    virtual bool next(std::string& name) = 0;
    // Whether the entry next() gave last is a regular file.
    virtual bool isRegularFile() const = 0;
};

// How a file was found: with the letter case asked for, only with another, or not at all.
enum class NameMatch { Missing, Exact, OtherCase };

struct FoundFile {
    NameMatch match = NameMatch::Missing;
    // The path as it is on the disk; it differs from the one asked for in letter case alone.
    std::string path;
    bool regularFile = false;
    std::uint64_t size = 0;

    bool operator==(const FoundFile&) const = default;
};

// Everything the program needs of a game folder, wherever it lies. The paths inside it are the
// implementation's business: callers name the files, not their paths. Failures are thrown as
// AccessError with the messages the user sees.
class GameFolder {
public:
    virtual ~GameFolder() = default;

    // The folder as the user gave it, as messages name it.
    virtual const std::string& address() const = 0;
    // mapcycle.txt and the maps folder, as messages name them.
    virtual std::string cycleFileName() const = 0;
    virtual std::string mapsFolderName() const = 0;

    // The facts of the game folder check.
    virtual bool hasCycleFile() = 0;
    virtual bool hasMapsFolder() = 0;

    virtual LoadedCycleFile readCycleFile() = 0;
    // Replaces mapcycle.txt's whole content without ever leaving it cut. With `expected`, a file
    // changed since that stamp is refused with FileChanged and left alone. Gives the new stamp.
    virtual FileStamp replaceCycleFile(const ContentPieces& content, const FileStamp* expected) = 0;

    // The entries of the maps folder whose names match the mask.
    virtual std::unique_ptr<MapsListing> listMaps(const std::string& mask) = 0;

    // Looks for what an interrupted save left; with `restore`, puts the old content back when
    // the file is still as that save left it.
    virtual InterruptedSave interruptedSave(bool restore) = 0;

    // The files of the game folder and of the folders beside it, by '/'-separated paths relative
    // to the folder that holds them all: cstrike/maps/de_x.bsp, valve/halflife.wad. A path that
    // is absolute, climbs with "..", or holds a backslash, a colon or a NUL is refused with
    // AccessError (isFolderRelativePath).

    // The file as messages name it.
    virtual std::string fileName(const std::string& path) const = 0;
    // Each path as it is found, in the order asked. One call for many paths, so that each folder
    // need be listed only once.
    virtual std::vector<FoundFile> findFiles(const std::vector<std::string>& paths) = 0;
    // The file, to read a range of its bytes at a time. Throws AccessError with the open
    // error, also for what is not a regular file.
    virtual std::unique_ptr<FileRanges> openFile(const std::string& path) = 0;
    // The whole file and its stamp, as readCycleFile reads mapcycle.txt.
    virtual LoadedFile readFile(const std::string& path) = 0;
    // Replaces the file's whole content, or makes it, the safe way replaceCycleFile saves
    // mapcycle.txt; its folder must be there. With `expected`, a file changed since that stamp
    // (for a file that was missing, FileStamp{}: one made since) is refused with FileChanged.
    virtual FileStamp replaceFile(const std::string& path, const ContentPieces& content,
                                  const FileStamp* expected) = 0;

    // Ends, as soon as it can, a call another thread is making in this folder; that call fails.
    // Safe from any thread. A folder whose calls can't be cut short ignores it.
    virtual void cancel() {}
};

// The user gave up waiting for an operation: there is nothing more to say.
class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

// Whether the path is one that the calls above take.
bool isFolderRelativePath(std::string_view path);
// Throws AccessError naming the path when the calls above refuse it.
void requireFolderRelativePath(const std::string& path);

// The file's first `limit` bytes, or all of a smaller one: a list or a setting file, read whole
// unless it is far larger than any of its kind.
std::string readFileStart(GameFolder& folder, const std::string& path, std::size_t limit);

// The last part of the game folder's address, "cstrike": the name its files' paths start with.
std::string gameFolderName(const GameFolder& folder);

// Makes the game folder that an address names.
class GameFolderOpener {
public:
    virtual ~GameFolderOpener() = default;
    virtual std::unique_ptr<GameFolder> open(const std::string& address) const = 0;
};

// Where a game folder fails the check: the name must end in "cstrike" (byte for byte), its
// mapcycle.txt must be a file and its maps a folder, tested in that order.
enum class FolderProblem { None, NotGameFolderName, NoCycleFile, NoMapsFolder };
FolderProblem checkGameFolder(GameFolder& folder);
inline bool isGameFolder(GameFolder& folder) {
    return checkGameFolder(folder) == FolderProblem::None;
}

} // namespace rotaplan
