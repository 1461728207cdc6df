#pragma once

#include "SettingsLocation.h"

#include <string>

namespace rotaplan {

class EntryList;
class MapCatalog;

// What the start-up and the folder commands work on: the settings file, the current game folder
// and the main window's lists.
struct Workspace {
    SettingsFiles settings;
    std::string& gamePath;
    EntryList& maps;
    EntryList& cycle;
    MapCatalog& catalog;
};

} // namespace rotaplan
