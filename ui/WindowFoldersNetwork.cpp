#include "WindowFolders.h"

#include "BackgroundFolders.h"
#include "DialogPrompter.h"
#include "SftpFolderOpener.h"

namespace rotaplan::ui {

std::unique_ptr<GameFolderOpener> windowFolderOpener() {
    return std::make_unique<BackgroundFolderOpener>(sftp::networkFolderOpener(windowPrompter()));
}

} // namespace rotaplan::ui
