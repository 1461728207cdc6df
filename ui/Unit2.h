#pragma once

class QWidget;

namespace rotaplan {
struct Workspace;
}

// The game folder dialog: created on first use, shown modally, hidden between showings.
// `fromStartup`: the first showing is centred on the screen instead of over the main window.
void openGameFolderDialog(QWidget* mainWindow, rotaplan::Workspace& workspace, bool fromStartup);
