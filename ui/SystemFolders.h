#pragma once

#include "ui/FolderTree.h"

namespace rotaplan::ui {

// The user's desktop (the home folder when there is none), the home folder, "/" and the mounted
// volumes that hold files.
FolderRoots systemFolderRoots();

} // namespace rotaplan::ui
