/*
 * Fills the workspace at start: without a settings file to read, or with a remembered folder that
 * fails the game folder check, it asks for a folder; otherwise it loads the cycle, then scans the
 * maps.
 */
#include "Startup.h"

#include "CycleFile.h"
#include "FileSystem.h"
#include "GameFolder.h"
#include "MapCatalog.h"
#include "Settings.h"
#include "Workspace.h"

namespace rotaplan {

StartupOutcome runStartup(Workspace& workspace) {
    const std::string settings = workspace.settings.fileToRead();
    if (!fs::isFile(settings))
        return StartupOutcome::FolderNeeded;
    workspace.gamePath = readRememberedFolder(settings);
    if (!isGameFolder(workspace.gamePath))
        return StartupOutcome::FolderNeeded;
    loadCycleList(workspace.cycle, cycleFilePath(workspace.gamePath));
    workspace.catalog.rescan(scanFolderPath(workspace.gamePath), kMapMask);
    return StartupOutcome::ListsFilled;
}

} // namespace rotaplan
