/*
 * Gives the windows an opener for local game folders only; the settings go unused.
 */
#include "ui/WindowFolders.h"

#include "core/folders/LocalGameFolder.h"

namespace rotaplan::ui {

std::unique_ptr<GameFolderOpener> windowFolderOpener(const SettingsFiles&) {
    return std::make_unique<LocalFolderOpener>();
}

} // namespace rotaplan::ui
