#include "Startup.h"

#include "CycleFile.h"
#include "FileSystem.h"
#include "GameFolder.h"
#include "MapCatalog.h"
#include "Settings.h"
#include "Workspace.h"

namespace rotaplan {

StartupOutcome runStartup(Workspace& workspace) {
    if (!fs::isFile(workspace.settingsPath))
        return StartupOutcome::FolderNeeded;
    workspace.gamePath = readRememberedFolder(workspace.settingsPath);
    if (!isGameFolder(workspace.gamePath))
        return StartupOutcome::FolderNeeded;
    loadCycleList(workspace.cycle, cycleFilePath(workspace.gamePath));
    workspace.catalog.rescan(scanFolderPath(workspace.gamePath), kMapMask);
    return StartupOutcome::ListsFilled;
}

} // namespace rotaplan
