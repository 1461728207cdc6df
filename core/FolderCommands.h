#pragma once

#include <string>

namespace rotaplan {

struct Workspace;

// The messages of the commands, shown in their boxes.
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

// What a command asks of the window that ran it when it ends. A platform failure is not a
// result: it is thrown as PlatformError, with the steps before it done.
struct CommandResult {
    enum class Box { None, Error, Information };

    Box box = Box::None;
    std::string message;
    // The window whose control ran the command closes: the game folder dialog after a folder was
    // accepted, the main window (and with it the program) after Exit or Save and exit.
    bool closeWindow = false;
};

// The two handlers of Reload the cycle: the button empties the cycle list before loading.
enum class ReloadHandler { MenuEntry, Button };

CommandResult applyChosenFolder(Workspace& workspace, const std::string& folder);
CommandResult reloadCycle(Workspace& workspace, ReloadHandler handler);
CommandResult rescanMapsFolder(Workspace& workspace);
CommandResult save(Workspace& workspace);
CommandResult saveAndExit(Workspace& workspace);
CommandResult exitProgram();

} // namespace rotaplan
