#include "SettingsLocation.h"

#include "FileSystem.h"
#include "Settings.h"

namespace rotaplan {

namespace {

constexpr const char* kFileName = "settings.ini";

// The XDG rule ignores a relative XDG_CONFIG_HOME; HOME must be absolute as well.
bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string withoutTrailingSeparators(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> configFolder(const SettingsEnvironment& environment) {
    if (environment.configHome && isAbsolute(*environment.configHome))
        return withoutTrailingSeparators(*environment.configHome);
    if (isAbsolute(environment.home))
        return withoutTrailingSeparators(environment.home) + "/.config";
    return std::nullopt;
}

} // namespace

std::string SettingsFiles::fileToRead() const {
    return shared.empty() || fs::isFile(own) ? own : shared;
}

SettingsFiles locateSettingsFiles(const SettingsEnvironment& environment) {
    std::string besideExecutable = settingsFilePath(environment.executablePath);
    const std::string executableFolder = fs::folderPart(environment.executablePath);
    if (environment.canWriteFolder(executableFolder.empty() ? "." : executableFolder))
        return {besideExecutable};
    // With no folder of the user's own known, the file beside the executable stays the one named
    // when writing it fails.
    auto config = configFolder(environment);
    if (!config)
        return {besideExecutable};
    return {*config + "/rotaplan/" + kFileName, besideExecutable};
}

} // namespace rotaplan
