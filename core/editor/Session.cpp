/*
 * Holds the editor's state and turns each command into steps on the game folder, the settings and
 * the two lists. Commands set the game path first and then reach the folder through folder(),
 * which reopens it only when the path has changed. loaded_ keeps the stamp of the cycle file the
 * list was read from, and save() uses it to refuse a file changed since then. When start() cannot
 * read the settings, the file's name is kept, and a folder chosen later may be used for this run
 * only; runOnlyFolder_ then stands in for the settings.
 */
#include "core/editor/Session.h"

#include "core/editor/CycleList.h"
#include "core/editor/Editing.h"
#include "core/folders/GameFiles.h"
#include "core/settings/Settings.h"
#include "fs/AccessError.h"
#include "fs/FileSystem.h"

#include <exception>
#include <utility>

namespace rotaplan {

Session::Session(SettingsFiles settings, Collation mapOrder, const GameFolderOpener& folders)
    : settings_(std::move(settings)), folders_(folders),
      maps_({.sorted = true, .multiSelect = true}, std::move(mapOrder)), catalog_(maps_) {}

GameFolder& Session::folder() {
    // Compares the cached folder's address with the path as text, so after setGamePath changes the
    // path, the next call opens a new folder and drops the old one.
    if (!folder_ || folder_->address() != gamePath_)
        folder_ = folders_.open(gamePath_);
    return *folder_;
}

void Session::setGamePath(std::string path) {
    // The list no longer comes from the file that the path now names.
    if (path != gamePath_)
        loaded_.reset();
    gamePath_ = std::move(path);
}

LoadedCycleFile Session::readCycle(GameFolder& from) {
    // A save in place that died part-way left the file mixed, its old content kept aside.
    if (putBack_ && from.interruptedSave(false).state == InterruptedSave::State::PartWritten &&
        putBack_(from.cycleFileName()))
        from.interruptedSave(true);
    return from.readCycleFile();
}

void Session::loadCycle() {
    LoadedCycleFile file = readCycle(folder());
    fillCycleList(cycle_, file.bytes);
    loaded_ = file.stamp;
}

void Session::rescanMaps() { catalog_.rescan(folder().listMaps(kMapMask)); }

std::string Session::rememberedFolder() {
    // Once a folder is kept for this run only, it wins over whatever the settings file says.
    return runOnlyFolder_ ? *runOnlyFolder_ : readRememberedFolder(settings_.fileToRead());
}

bool Session::remember(const std::string& chosen) {
    // After a clean start, a write failure is not caught here and reaches the caller.
    if (unreadableSettings_.empty()) {
        writeRememberedFolder(settings_, chosen);
        return true;
    }
    // Writing the file that could not be read would lose what it holds.
    if (unreadableSettings_ == settings_.own)
        return false;
    // Here the file that failed is not the user's own, so writing may reach another file; an
    // AccessError means the folder stays for this run only.
    try {
        writeRememberedFolder(settings_, chosen);
    } catch (const AccessError&) {
        return false;
    }
    // Clearing it lets later calls write directly through the first branch.
    unreadableSettings_.clear();
    return true;
}

StartupOutcome Session::start() {
    // Read once, so the name stored on failure is the very file that was tried.
    const std::string settingsFile = settings_.fileToRead();
    try {
        setGamePath(readRememberedFolder(settingsFile));
    } catch (const AccessError&) {
        // Recorded before rethrowing, so that remember() can later refuse to overwrite it.
        unreadableSettings_ = settingsFile;
        throw;
    }
    // A failed check leaves both lists and loaded_ as they were.
    if (!isGameFolder(folder()))
        return StartupOutcome::FolderNeeded;
    loadCycle();
    rescanMaps();
    return StartupOutcome::ListsFilled;
}

CommandResult Session::applyChosenFolder(const std::string& chosen) {
    // Opened apart from folder_, so the current folder is kept until everything has been read.
    std::unique_ptr<GameFolder> candidate = folders_.open(chosen);
    if (!isGameFolder(*candidate))
        return {CommandOutcome::NotValidPath};
    // Read before anything changes, so that a cancel leaves everything as it was; a read that
    // fails still makes the folder the chosen one, as the command always has.
    LoadedCycleFile file;
    std::unique_ptr<MapsListing> maps;
    std::exception_ptr failure;
    try {
        file = readCycle(*candidate);
        maps = candidate->listMaps(kMapMask);
    } catch (const OperationCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    const bool remembered = remember(chosen);
    // A nullopt here means rememberedFolder() goes back to reading the settings.
    runOnlyFolder_ = remembered ? std::nullopt : std::optional(chosen);
    setGamePath(chosen);
    // The opened candidate becomes the current folder, so folder() does not open it a second time
    // while its address matches the path.
    folder_ = std::move(candidate);
    // The path and folder have already changed; only the lists stay as they were.
    if (failure)
        std::rethrow_exception(failure);
    fillCycleList(cycle_, file.bytes);
    loaded_ = file.stamp;
    catalog_.rescan(std::move(maps));
    // std::exchange returns the old flag and sets it, so DoneForThisRunOnly is reported only for
    // the first unremembered folder; a second one returns plain success.
    if (remembered || std::exchange(toldRunOnly_, true))
        return {};
    return {CommandOutcome::DoneForThisRunOnly, unreadableSettings_};
}

CommandResult Session::reloadCycle(CycleReload reload) {
    setGamePath(rememberedFolder());
    // An empty path is reported as not found, without opening any folder.
    if (gamePath_.empty() || !folder().hasCycleFile())
        return {CommandOutcome::CycleFileNotFound};
    // Emptied first, so a load that throws leaves an empty list with no stamp rather than the old
    // list.
    if (reload == CycleReload::EmptyListFirst) {
        cycle_.clear();
        loaded_.reset();
    }
    loadCycle();
    return {};
}

CommandResult Session::rescanMapsFolder() {
    setGamePath(rememberedFolder());
    if (gamePath_.empty() || !folder().hasMapsFolder())
        return {CommandOutcome::MapsFolderNotFound};
    rescanMaps();
    return {};
}

CommandResult Session::save(Overwrite overwrite) {
    if (cycle_.count() == 0)
        return {CommandOutcome::EmptyListToSave};
    // An empty path would name a mapcycle.txt outside any game folder.
    if (gamePath_.empty())
        return {CommandOutcome::PathNotSet};
    // A null expectation skips the check; for example, Overwrite::UnlessChanged on a list that was
    // never loaded from the file writes without comparing.
    const FileStamp* expected = overwrite == Overwrite::Yes || !loaded_ ? nullptr : &*loaded_;
    try {
        // Keeping the new stamp makes the next save compare against what this one wrote.
        loaded_ = saveCycleList(cycle_, folder(), expected);
    } catch (const FileChanged&) {
        // loaded_ is left as it was, so another save without overwrite is refused again.
        return {CommandOutcome::ChangedSinceLoad, folder().cycleFileName()};
    }
    return {};
}

// The editing commands pass the session's lists to the namespace's free functions of the same
// names; the random ones share random_.
void Session::addSelected() { rotaplan::addSelected(maps_, cycle_); }

void Session::addAll() { rotaplan::addAll(maps_, cycle_); }

void Session::addRandom() { rotaplan::addRandom(maps_, cycle_, random_); }

void Session::removeCurrent() { rotaplan::removeCurrent(cycle_); }

void Session::removeAll() { rotaplan::removeAll(cycle_); }

void Session::removeCurrentSelectingNext() { rotaplan::removeCurrentSelectingNext(cycle_); }

void Session::shuffle(EntryList& scratch) { rotaplan::shuffle(cycle_, scratch, random_); }

void Session::moveUp() { rotaplan::moveUp(cycle_); }

void Session::moveDown() { rotaplan::moveDown(cycle_); }

// drag_ keeps what the press found until the release that ends the drag.
void Session::pressOnCycle(int row) { drag_.press(cycle_, row); }

void Session::releaseOnCycle(int row) { drag_.release(cycle_, row); }

} // namespace rotaplan
