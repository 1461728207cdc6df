#pragma once

#include "core/folders/GameFolder.h"
#include "core/settings/SettingsLocation.h"

#include <memory>

namespace rotaplan::ui {

// How the windows open game folders: a local one directly; one on another machine, where this
// build reaches it, with every call off the window's thread and the questions in dialogs. The
// certificates the user trusts are remembered beside the settings.
std::unique_ptr<GameFolderOpener> windowFolderOpener(const SettingsFiles& settings);

} // namespace rotaplan::ui
