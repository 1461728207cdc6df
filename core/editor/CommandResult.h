#pragma once

#include <string>

namespace rotaplan {

// How a command ended. A platform failure is not an outcome: it is thrown as AccessError, with
// the steps before it done.
enum class CommandOutcome {
    Done,
    // The chosen folder is in use, but only until the program ends: the settings file could not
    // be read at the start, so it is not written. Told once a run.
    DoneForThisRunOnly,
    // The chosen folder fails the game folder check.
    NotValidPath,
    // The remembered folder is empty or has no cycle file.
    CycleFileNotFound,
    // The remembered folder is empty or has no maps folder.
    MapsFolderNotFound,
    // A save with no game folder: the cycle file would lie outside any.
    PathNotSet,
    EmptyListToSave,
    // Another program changed the cycle file after it was loaded; nothing was written.
    ChangedSinceLoad,
};

struct CommandResult {
    CommandOutcome outcome = CommandOutcome::Done;
    // The file an outcome concerns: the changed cycle file, the unreadable settings file.
    std::string file = {};
};

// Reloading the cycle either keeps the list until the file has been read, or empties it first, so
// that a read that fails leaves it empty.
enum class CycleReload { KeepListUntilRead, EmptyListFirst };

// A save refuses to write over a cycle file that another program changed since it was loaded,
// unless told to.
enum class Overwrite { UnlessChanged, Yes };

} // namespace rotaplan
