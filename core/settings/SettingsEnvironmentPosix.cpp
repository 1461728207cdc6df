/*
 * Gathers, from the running process, what locateSettingsFiles decides on: the executable path,
 * both XDG variables as set, a home folder, and write-access and file tests wrapped as functions.
 * The home folder comes from HOME only when HOME is absolute, and otherwise from the password
 * database.
 */
#include "core/settings/SettingsLocation.h"

#include "fs/FileSystem.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace rotaplan {

namespace {

std::optional<std::string> variable(const char* name) {
    // getenv's null becomes nullopt, so an unset variable stays distinct from one set to the empty
    // string.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// HOME, or the account's home folder when HOME is unset or relative.
std::string homeFolder() {
    auto home = variable("HOME");
    if (home && !home->empty() && home->front() == '/')
        return *home;
    // sysconf returns -1 when there is no fixed limit, and 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // Both a failed lookup and a user ID with no entry give an empty home, which configFolder
    // treats as unknown.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return found->pw_dir;
}

} // namespace

SettingsEnvironment currentSettingsEnvironment(bool packaged) {
    // canWriteFolder asks access(W_OK), which checks the process's real user and group IDs.
    return {.executablePath = fs::executablePath(),
            .configHome = variable("XDG_CONFIG_HOME"),
            .configDirs = variable("XDG_CONFIG_DIRS"),
            .home = homeFolder(),
            .packaged = packaged,
            .canWriteFolder =
                [](const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; },
            .isFile = [](const std::string& file) { return fs::isFile(file); }};
}

} // namespace rotaplan
