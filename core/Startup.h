#pragma once

namespace rotaplan {

struct Workspace;

enum class StartupOutcome { ListsFilled, FolderNeeded };

// Reads the remembered folder into the game path and, when it passes the game folder check,
// loads the cycle and scans the maps. A platform failure in the load or the scan is thrown to
// the caller, with the lists as far as they got.
StartupOutcome runStartup(Workspace& workspace);

} // namespace rotaplan
