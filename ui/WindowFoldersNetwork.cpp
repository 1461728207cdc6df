/*
 * Builds the windows' folder opener from a network opener that asks its questions through
 * windowPrompter and keeps trusted FTP certificates at the settings' path, wrapped in
 * BackgroundFolderOpener.
 */
#include "ui/WindowFolders.h"

#include "remote/NetworkFolderOpener.h"
#include "ui/BackgroundFolders.h"
#include "ui/DialogPrompter.h"

namespace rotaplan::ui {

std::unique_ptr<GameFolderOpener> windowFolderOpener(const SettingsFiles& settings) {
    remote::NetworkOptions options;
    options.ftp.knownCertificatesPath = settings.knownCertificates();
    return std::make_unique<BackgroundFolderOpener>(
        remote::networkFolderOpener(windowPrompter(), std::move(options)));
}

} // namespace rotaplan::ui
