/*
 * Chooses the settings files from a SettingsEnvironment, touching the machine only through its
 * canWriteFolder and isFile functions. An unpackaged copy writes beside the executable when that
 * folder is writable. Otherwise it writes under the XDG configuration folder and reads the file
 * beside the executable as the shared default. A packaged copy always writes under the
 * configuration folder and takes the first existing file in XDG_CONFIG_DIRS as the default.
 * SettingsFiles then picks the file to read and places known_certificates beside `own`.
 */
#include "core/settings/SettingsLocation.h"

#include <filesystem>

#include "core/settings/Settings.h"
#include "fs/FileSystem.h"

#include <algorithm>
#include <string_view>

namespace rotaplan {

namespace {

constexpr const char* kInConfigFolder = "/rotaplan/settings.ini";
constexpr const char* kSystemConfigFolder = "/etc/xdg";

// The XDG rule ignores a relative XDG_CONFIG_HOME; HOME must be absolute as well.
bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string withoutTrailingSeparators(std::string path) {
    // "/home/u/" becomes "/home/u", so appending "/.config" gives no doubled separator. "/"
    // becomes "", giving "/.config".
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> configFolder(const SettingsEnvironment& environment) {
    // An XDG_CONFIG_HOME that is set but empty or relative falls through to HOME.
    if (environment.configHome && isAbsolute(*environment.configHome))
        return withoutTrailingSeparators(*environment.configHome);
    if (isAbsolute(environment.home))
        return withoutTrailingSeparators(environment.home) + "/.config";
    return std::nullopt;
}

// The administrator's default: the first existing file of the colon-separated list.
std::string administratorsFile(const SettingsEnvironment& environment) {
    const std::string_view list = environment.configDirs && !environment.configDirs->empty()
                                      ? std::string_view(*environment.configDirs)
                                      : std::string_view(kSystemConfigFolder);
    std::size_t start = 0;
    // The `<=` visits the entry after the last colon, as `find` then yields npos, which is clamped
    // to the size. For "/x:/y" the pieces are "/x" (start moves to 3) and "/y" (start moves to 6,
    // ending the loop). A trailing colon gives an empty last piece, which is skipped below.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string folder(list.substr(start, end - start));
        start = end + 1;
        // Relative or empty entries are ignored, as the XDG rule has it.
        if (!isAbsolute(folder))
            continue;
        std::string file = withoutTrailingSeparators(folder) + kInConfigFolder;
        if (environment.isFile(file))
            return file;
    }
    return {};
}

SettingsFiles packagedSettingsFiles(const SettingsEnvironment& environment) {
    auto config = configFolder(environment);
    // With no configuration folder, `own` is empty and any later write throws.
    return {config ? *config + kInConfigFolder : std::string(), administratorsFile(environment),
            OwnSettingsFile::InConfigFolder};
}

} // namespace

std::string SettingsFiles::knownCertificates() const {
    return own.empty() ? std::string()
                       : (std::filesystem::path(own).parent_path() / "known_certificates").string();
}

std::string SettingsFiles::fileToRead() const {
    // `own` is returned whenever there is no shared file, even if it does not exist;
    // readRememberedFolder then gives an empty folder.
    return shared.empty() || fs::isFile(own) ? own : shared;
}

SettingsFiles locateSettingsFiles(const SettingsEnvironment& environment) {
    if (environment.packaged)
        return packagedSettingsFiles(environment);
    std::string besideExecutable = settingsFilePath(environment.executablePath);
    const std::string executableFolder = fs::folderPart(environment.executablePath);
    // An empty folder part means the executable path has no separator, so the current folder is
    // tested instead.
    if (environment.canWriteFolder(executableFolder.empty() ? "." : executableFolder))
        return {besideExecutable};
    // With no folder of the user's own known, the file beside the executable stays the one named
    // when writing it fails.
    auto config = configFolder(environment);
    if (!config)
        return {besideExecutable};
    // The file beside the executable becomes `shared`, read until the user's own file exists.
    return {*config + kInConfigFolder, besideExecutable, OwnSettingsFile::InConfigFolder};
}

SettingsFiles currentSettingsFiles(bool packaged) {
    return locateSettingsFiles(currentSettingsEnvironment(packaged));
}

} // namespace rotaplan
