#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace rotaplan {

// Where the file a user writes lies: beside the executable, or in a configuration folder that
// the first write creates.
enum class OwnSettingsFile { BesideExecutable, InConfigFolder };

// Which settings.ini a user's copy of the program reads and writes.
struct SettingsFiles {
    // Not explicit: a single path is a file beside the executable, nothing shared.
    SettingsFiles(std::string ownFile = {}, std::string sharedFile = {},
                  OwnSettingsFile ownWhere = OwnSettingsFile::BesideExecutable)
        : own(std::move(ownFile)), shared(std::move(sharedFile)), where(ownWhere) {}

    // The file this user's choice of folder is written to; empty when no folder of the user's
    // own is known to a packaged program.
    std::string own;
    // An administrator's default, read while `own` does not exist; empty when there is none.
    std::string shared;
    OwnSettingsFile where;

    // `own` when it exists as a file, otherwise `shared` when there is one.
    std::string fileToRead() const;
    // The certificates of FTPS servers the user chose to trust, beside `own`; empty with no
    // file of the user's own, and then nothing is remembered.
    std::string knownCertificates() const;
    bool inConfigFolder() const { return where == OwnSettingsFile::InConfigFolder; }
};

// What the choice depends on, given by the caller so that tests need not change the machine.
struct SettingsEnvironment {
    std::string executablePath;
    // XDG_CONFIG_HOME and XDG_CONFIG_DIRS when they are set.
    std::optional<std::string> configHome;
    std::optional<std::string> configDirs;
    // The user's home folder; empty when unknown.
    std::string home;
    // Installed by a package into a system folder: nothing is ever kept beside the executable.
    bool packaged = false;
    std::function<bool(const std::string& folder)> canWriteFolder;
    std::function<bool(const std::string& file)> isFile;
};

// An unpackaged copy: settings.ini beside the executable where the user can write that folder;
// otherwise $XDG_CONFIG_HOME/rotaplan/settings.ini (~/.config when XDG_CONFIG_HOME is unset,
// empty or relative), with the file beside the executable still read while the user has none.
// A packaged program: always the user's $XDG_CONFIG_HOME/rotaplan/settings.ini, with the first
// existing rotaplan/settings.ini of $XDG_CONFIG_DIRS (/etc/xdg when unset or empty) read while
// the user has none.
SettingsFiles locateSettingsFiles(const SettingsEnvironment& environment);

// The running process's environment: its executable, the XDG variables, its home folder and the
// system's own tests of write access and of files.
SettingsEnvironment currentSettingsEnvironment(bool packaged);

// The files of this run, the one call both programs make at their start.
SettingsFiles currentSettingsFiles(bool packaged);

} // namespace rotaplan
