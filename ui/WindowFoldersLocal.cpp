#include "WindowFolders.h"

#include "LocalGameFolder.h"

namespace rotaplan::ui {

std::unique_ptr<GameFolderOpener> windowFolderOpener() {
    return std::make_unique<LocalFolderOpener>();
}

} // namespace rotaplan::ui
