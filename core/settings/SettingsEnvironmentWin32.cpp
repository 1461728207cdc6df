#include "core/settings/SettingsLocation.h"

#include "fs/FileSystem.h"

namespace rotaplan {

// Windows keeps the file beside the executable, as the program always has there.
SettingsEnvironment currentSettingsEnvironment(bool) {
    return {.executablePath = fs::executablePath(),
            .configHome = std::nullopt,
            .configDirs = std::nullopt,
            .home = {},
            .packaged = false,
            .canWriteFolder = [](const std::string&) { return true; },
            .isFile = [](const std::string& file) { return fs::isFile(file); }};
}

} // namespace rotaplan
