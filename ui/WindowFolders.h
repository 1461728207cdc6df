#pragma once

#include "GameFolder.h"

#include <memory>

namespace rotaplan::ui {

// How the windows open game folders: a local one directly; one on another machine, where this
// build reaches it, with every call off the window's thread and the questions in dialogs.
std::unique_ptr<GameFolderOpener> windowFolderOpener();

} // namespace rotaplan::ui
