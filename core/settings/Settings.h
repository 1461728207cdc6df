#pragma once

#include "core/settings/SettingsLocation.h"

#include <string>

namespace rotaplan {

// settings.ini beside the executable, whose key `path` in section `SETTINGS` remembers the game
// folder from one run to the next.

// The executable's path cut after its last separator, followed by "settings.ini".
std::string settingsFilePath(const std::string& executablePath);

// The remembered folder; empty when the file, the section or the key is missing. Throws
// AccessError "Cannot read settings file '%s': %s" when the file is there but cannot be read,
// or when the folder is longer than a setting holds: a path cut short names another folder.
std::string readRememberedFolder(const std::string& settingsPath);

// Stores the folder, keeping everything else in the file as it was. Throws AccessError
// "Unable to write to %s" when it cannot.
void writeRememberedFolder(const std::string& settingsPath, const std::string& folder);

// Stores the folder in the user's own file, first creating the configuration folder it lies in.
// Throws AccessError when there is no such file or it cannot be written.
void writeRememberedFolder(const SettingsFiles& files, const std::string& folder);

} // namespace rotaplan
