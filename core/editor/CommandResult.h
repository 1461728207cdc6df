#pragma once

#include <functional>
#include <string>

namespace rotaplan {

// What a command asks of the window that ran it when it ends. A platform failure is not a
// result: it is thrown as AccessError, with the steps before it done.
struct CommandResult {
    enum class Box { None, Error, Information, Question };

    Box box = Box::None;
    std::string message;
    // The window whose control ran the command closes: the game folder dialog after a folder was
    // accepted, the main window (and with it the program) after Exit or Save and exit.
    bool closeWindow = false;
    // For a question: what runs when the user says yes. No does nothing.
    std::function<CommandResult()> ifConfirmed = {};
};

// Reloading the cycle either keeps the list until the file has been read, or empties it first, so
// that a read that fails leaves it empty.
enum class CycleReload { KeepListUntilRead, EmptyListFirst };

// The texts of the boxes the commands ask for.
inline constexpr const char* kNotValidPath = "Is not a valid path!";
inline constexpr const char* kCycleFileNotFound =
    "File 'mapcycle.txt' not found! Please go to 'File -> Change path' and specify the path to "
    "Your 'cstrike' folder.";
inline constexpr const char* kMapsFolderNotFound =
    "Folder 'maps' not found! Please go to 'File -> Change path' and specify the path to Your "
    "'cstrike' folder.";
inline constexpr const char* kPathNotSet =
    "Path is not set! Please go to 'File -> Change path' and specify the path to Your 'cstrike' "
    "folder.";
inline constexpr const char* kEmptyListToSave = "Due to errors, You cannot save an empty list...";
// %s: the file.
inline constexpr const char* kInterruptedSaveFound =
    "A save of '%s' was interrupted part-way: the file is part new, part old. Put back its "
    "content from before that save?";
// %s: the file.
inline constexpr const char* kChangedSinceLoad =
    "The file '%s' was changed by another program after it was loaded. Overwrite it with this "
    "list? No keeps the other program's version: reload 'mapcycle.txt' to see it.";

} // namespace rotaplan
