#pragma once

#include "Collation.h"
#include "CommandResult.h"
#include "EntryList.h"
#include "MapCatalog.h"
#include "RandomSource.h"
#include "Reordering.h"
#include "SettingsLocation.h"

#include <string>

namespace rotaplan {

enum class StartupOutcome { ListsFilled, FolderNeeded };

// The running program's state: the settings file, the game folder, the available maps, the cycle
// and the scratch list, the catalogue that fills the maps, a drag in progress and the random
// source; and every command and editing operation on them. The main window holds one, and so can
// a program without windows.
class Session {
public:
    // The game path is kept by the session, or where the caller keeps it. The maps are sorted in
    // the given order.
    explicit Session(SettingsFiles settings, Collation mapOrder = {});
    Session(SettingsFiles settings, std::string& gamePath, Collation mapOrder = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const SettingsFiles& settings() const { return settings_; }
    const std::string& gamePath() const { return gamePath_; }
    EntryList& maps() { return maps_; }
    EntryList& cycle() { return cycle_; }
    EntryList& scratch() { return scratch_; }
    MapCatalog& catalog() { return catalog_; }
    RandomSource& random() { return random_; }

    // Reads the remembered folder into the game path and, when it passes the game folder check,
    // loads the cycle and scans the maps. A platform failure in reading the settings, the load or
    // the scan is thrown, with the lists as far as they got.
    StartupOutcome start();

    CommandResult applyChosenFolder(const std::string& folder);
    CommandResult reloadCycle(CycleReload reload);
    CommandResult rescanMapsFolder();
    CommandResult save();
    CommandResult saveAndExit();
    static CommandResult exitProgram();

    void addSelected();
    void addAll();
    void addRandom();
    void removeCurrent();
    void removeAll();
    void removeCurrentSelectingNext();
    void shuffle();
    void moveUp();
    void moveDown();
    // A press and a release over rows of the cycle list (-1 for none): a drag moves the entry.
    void pressOnCycle(int row);
    void releaseOnCycle(int row);

private:
    SettingsFiles settings_;
    std::string ownGamePath_;
    std::string& gamePath_;
    EntryList maps_;
    EntryList cycle_;
    EntryList scratch_;
    MapCatalog catalog_;
    DragSource drag_;
    RandomSource random_;
};

} // namespace rotaplan
