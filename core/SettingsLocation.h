#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace rotaplan {

// Which settings.ini a user's copy of the program reads and writes.
struct SettingsFiles {
    // Not explicit: a single path is a file of the user's own, nothing shared.
    SettingsFiles(std::string ownFile = {}, std::string sharedFile = {})
        : own(std::move(ownFile)), shared(std::move(sharedFile)) {}

    // The file this user's choice of folder is written to.
    std::string own;
    // An administrator's file beside a system-wide executable, read while `own` does not exist;
    // empty when `own` lies beside the executable itself.
    std::string shared;

    // `own` when it exists as a file, otherwise `shared` when there is one.
    std::string fileToRead() const;
    // True when `own` lies in the user's configuration folder, which the first write creates.
    bool inConfigFolder() const { return !shared.empty(); }
};

// What the choice depends on, given by the caller so that tests need not change the machine.
struct SettingsEnvironment {
    std::string executablePath;
    // XDG_CONFIG_HOME when it is set.
    std::optional<std::string> configHome;
    // The user's home folder; empty when unknown.
    std::string home;
    std::function<bool(const std::string& folder)> canWriteFolder;
};

// settings.ini beside the executable where the user can write that folder; otherwise
// $XDG_CONFIG_HOME/rotaplan/settings.ini (~/.config when XDG_CONFIG_HOME is unset, empty or
// relative), with the file beside the executable still read while the user has none.
SettingsFiles locateSettingsFiles(const SettingsEnvironment& environment);

// The running process's environment: its executable, XDG_CONFIG_HOME, its home folder and the
// system's own test of write access.
SettingsEnvironment currentSettingsEnvironment();

} // namespace rotaplan
