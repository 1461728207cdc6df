/*
 * Runs the window's folder, reload, save and exit commands on the shared Workspace. Each command
 * either returns at its first failed check with an error or information box, or carries out its
 * steps and returns a result with no box. The remembered folder in the settings file is the source
 * of gamePath for reload and rescan, so a folder accepted in the dialog is written there before it
 * is used.
 */
#include "FolderCommands.h"

#include "CycleFile.h"
#include "EntryList.h"
#include "FileSystem.h"
#include "GameFolder.h"
#include "MapCatalog.h"
#include "Settings.h"
#include "Workspace.h"

namespace rotaplan {

namespace {

CommandResult errorBox(const char* message) {
    return {CommandResult::Box::Error, message, false};
}

// No box, and the window that ran the command closes.
CommandResult closing() {
    return {CommandResult::Box::None, {}, true};
}

} // namespace

// The folder is remembered before the cycle and catalog are loaded from it, so a later reload or
// rescan reads the same folder.
CommandResult applyChosenFolder(Workspace& workspace, const std::string& folder) {
    if (!isGameFolder(folder))
        return errorBox(kNotValidPath);
    writeRememberedFolder(workspace.settingsPath, folder);
    workspace.gamePath = folder;
    loadCycleList(workspace.cycle, cycleFilePath(workspace.gamePath));
    workspace.catalog.rescan(scanFolderPath(workspace.gamePath), kMapMask);
    return closing();
}

CommandResult reloadCycle(Workspace& workspace, ReloadHandler handler) {
    // gamePath is overwritten even when the remembered folder is empty, which a later save then
    // refuses with kPathNotSet.
    workspace.gamePath = readRememberedFolder(workspace.settingsPath);
    if (workspace.gamePath.empty() || !fs::isFile(cycleFilePath(workspace.gamePath)))
        return errorBox(kCycleFileNotFound);
    // Only the button empties the list first; the menu entry loads into the list as it stands.
    if (handler == ReloadHandler::Button)
        workspace.cycle.clear();
    loadCycleList(workspace.cycle, cycleFilePath(workspace.gamePath));
    return {};
}

CommandResult rescanMapsFolder(Workspace& workspace) {
    workspace.gamePath = readRememberedFolder(workspace.settingsPath);
    if (workspace.gamePath.empty() || !fs::isDirectory(mapsFolderPath(workspace.gamePath)))
        return errorBox(kMapsFolderNotFound);
    workspace.catalog.rescan(scanFolderPath(workspace.gamePath), kMapMask);
    return {};
}

CommandResult save(Workspace& workspace) {
    // The empty-list check comes first, so an empty list gets the information box even when no
    // path is set.
    if (workspace.cycle.count() == 0)
        return {CommandResult::Box::Information, kEmptyListToSave, false};
    // An empty path would name a mapcycle.txt outside any game folder.
    if (workspace.gamePath.empty())
        return errorBox(kPathNotSet);
    saveCycleList(workspace.cycle, cycleFilePath(workspace.gamePath));
    return {};
}

CommandResult saveAndExit(Workspace& workspace) {
    CommandResult result = save(workspace);
    // Closes only after a save that raised no box; an information or error box keeps the main
    // window open, and a thrown failure never reaches this line.
    if (result.box == CommandResult::Box::None)
        result.closeWindow = true;
    return result;
}

CommandResult exitProgram() {
    return closing();
}

} // namespace rotaplan
