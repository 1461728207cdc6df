#pragma once

#include "core/editor/CommandResult.h"
#include "core/editor/EntryList.h"
#include "core/editor/MapCatalog.h"
#include "core/editor/RandomSource.h"
#include "core/editor/Reordering.h"
#include "core/folders/GameFolder.h"
#include "core/folders/LocalGameFolder.h"
#include "core/settings/SettingsLocation.h"
#include "core/text/Collation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rotaplan {

enum class StartupOutcome { ListsFilled, FolderNeeded };

// The running program's state: the settings file, the game folder, the available maps, the cycle,
// the catalogue that fills the maps, a drag in progress and the random source; and every command
// and editing operation on them. The main window holds one, and so can a program without windows.
// The commands return how they ended and leave telling it to the caller.
class Session {
public:
    // The maps are sorted in the given order; game folders are opened by `folders`.
    explicit Session(SettingsFiles settings, Collation mapOrder = {},
                     const GameFolderOpener& folders = LocalFolderOpener::instance());
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const SettingsFiles& settings() const { return settings_; }
    // The current game folder: empty at first, set by the start-up and the folder commands.
    const std::string& gamePath() const { return gamePath_; }
    EntryList& maps() { return maps_; }
    EntryList& cycle() { return cycle_; }
    MapCatalog& catalog() { return catalog_; }
    RandomSource& random() { return random_; }
    // Makes the text the game path, as the start-up and the folder commands do, loading nothing.
    void setGamePath(std::string path);
    // Asks, on reading the cycle file, whether to put back its content from before a save that
    // was interrupted part-way; the question gets the file's name. Without it, the answer is no.
    void setInterruptedSaveQuestion(std::function<bool(const std::string& file)> putBack) {
        putBack_ = std::move(putBack);
    }

    // Reads the remembered folder into the game path and, when it passes the game folder check,
    // loads the cycle and scans the maps. A platform failure in reading the settings, the load or
    // the scan is thrown, with the lists as far as they got.
    StartupOutcome start();
    // The settings file the start-up could not read; empty when it read it. A folder chosen
    // after such a start is used for the run without being remembered, unless another file of
    // the user's own can take it.
    const std::string& unreadableSettings() const { return unreadableSettings_; }

    CommandResult applyChosenFolder(const std::string& folder);
    CommandResult reloadCycle(CycleReload reload);
    CommandResult rescanMapsFolder();
    // Unless told to overwrite, refuses to write over a file that another program changed since
    // it was loaded, naming the file.
    CommandResult save(Overwrite overwrite = Overwrite::UnlessChanged);

    void addSelected();
    void addAll();
    void addRandom();
    void removeCurrent();
    void removeAll();
    void removeCurrentSelectingNext();
    // Shuffles the cycle through `scratch`, an empty list that is left empty.
    void shuffle(EntryList& scratch);
    void moveUp();
    void moveDown();
    // A press and a release over rows of the cycle list (-1 for none): a drag moves the entry.
    void pressOnCycle(int row);
    void releaseOnCycle(int row);

private:
    // The game folder the game path names, opened again only when the path has changed.
    GameFolder& folder();
    // The folder the settings remember, or the one chosen for this run when they can't.
    std::string rememberedFolder();
    // Writes the chosen folder to the settings; false when it is for this run only.
    bool remember(const std::string& folder);
    LoadedCycleFile readCycle(GameFolder& from);
    void loadCycle();
    void rescanMaps();

    SettingsFiles settings_;
    const GameFolderOpener& folders_;
    std::string gamePath_;
    std::string unreadableSettings_;
    std::optional<std::string> runOnlyFolder_;
    bool toldRunOnly_ = false;
    std::unique_ptr<GameFolder> folder_;
    // The cycle file as the cycle list was loaded from it; nothing when the list came from
    // elsewhere.
    std::optional<FileStamp> loaded_;
    std::function<bool(const std::string&)> putBack_;
    EntryList maps_;
    EntryList cycle_;
    MapCatalog catalog_;
    DragSource drag_;
    RandomSource random_;
};

} // namespace rotaplan
