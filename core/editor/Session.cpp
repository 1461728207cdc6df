#include "core/editor/Session.h"

#include "core/editor/CycleList.h"
#include "core/editor/Editing.h"
#include "core/folders/GameFiles.h"
#include "core/settings/Settings.h"
#include "fs/AccessError.h"
#include "fs/FileSystem.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace rotaplan {

namespace {

CommandResult errorBox(const char* message) { return {CommandResult::Box::Error, message, false}; }

CommandResult closing() { return {CommandResult::Box::None, {}, true}; }

std::string naming(const char* text, const std::string& file) {
    std::string named = text;
    return named.replace(named.find("%s"), 2, file);
}

} // namespace

Session::Session(SettingsFiles settings, Collation mapOrder, const GameFolderOpener& folders)
    : settings_(std::move(settings)), folders_(folders),
      maps_({.sorted = true, .multiSelect = true}, std::move(mapOrder)), catalog_(maps_) {}

GameFolder& Session::folder() {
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
    if (ask_ && from.interruptedSave(false).state == InterruptedSave::State::PartWritten &&
        ask_(naming(kInterruptedSaveFound, from.cycleFileName())))
        from.interruptedSave(true);
    return from.readCycleFile();
}

void Session::loadCycle() {
    LoadedCycleFile file = readCycle(folder());
    fillCycleList(cycle_, file.bytes);
    loaded_ = file.stamp;
}

void Session::rescanMaps() { catalog_.rescan(folder().listMaps(kMapMask)); }

StartupOutcome Session::start() {
    setGamePath(readRememberedFolder(settings_.fileToRead()));
    if (!isGameFolder(folder()))
        return StartupOutcome::FolderNeeded;
    loadCycle();
    rescanMaps();
    return StartupOutcome::ListsFilled;
}

CommandResult Session::applyChosenFolder(const std::string& chosen) {
    std::unique_ptr<GameFolder> candidate = folders_.open(chosen);
    if (!isGameFolder(*candidate))
        return errorBox(kNotValidPath);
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
    writeRememberedFolder(settings_, chosen);
    setGamePath(chosen);
    folder_ = std::move(candidate);
    if (failure)
        std::rethrow_exception(failure);
    fillCycleList(cycle_, file.bytes);
    loaded_ = file.stamp;
    catalog_.rescan(std::move(maps));
    return closing();
}

CommandResult Session::reloadCycle(CycleReload reload) {
    setGamePath(readRememberedFolder(settings_.fileToRead()));
    if (gamePath_.empty() || !folder().hasCycleFile())
        return errorBox(kCycleFileNotFound);
    if (reload == CycleReload::EmptyListFirst) {
        cycle_.clear();
        loaded_.reset();
    }
    loadCycle();
    return {};
}

CommandResult Session::rescanMapsFolder() {
    setGamePath(readRememberedFolder(settings_.fileToRead()));
    if (gamePath_.empty() || !folder().hasMapsFolder())
        return errorBox(kMapsFolderNotFound);
    rescanMaps();
    return {};
}

CommandResult Session::write(bool overwriteChanges, bool closeAfter) {
    if (cycle_.count() == 0)
        return {CommandResult::Box::Information, kEmptyListToSave, false};
    // An empty path would name a mapcycle.txt outside any game folder.
    if (gamePath_.empty())
        return errorBox(kPathNotSet);
    const FileStamp* expected = overwriteChanges || !loaded_ ? nullptr : &*loaded_;
    try {
        loaded_ = saveCycleList(cycle_, folder(), expected);
    } catch (const FileChanged&) {
        return {CommandResult::Box::Question, naming(kChangedSinceLoad, folder().cycleFileName()),
                false, [this, closeAfter] { return write(true, closeAfter); }};
    }
    return {CommandResult::Box::None, {}, closeAfter};
}

CommandResult Session::save() { return write(false, false); }

CommandResult Session::saveAndExit() { return write(false, true); }

CommandResult Session::exitProgram() { return closing(); }

void Session::addSelected() { rotaplan::addSelected(maps_, cycle_); }

void Session::addAll() { rotaplan::addAll(maps_, cycle_); }

void Session::addRandom() { rotaplan::addRandom(maps_, cycle_, random_); }

void Session::removeCurrent() { rotaplan::removeCurrent(cycle_); }

void Session::removeAll() { rotaplan::removeAll(cycle_); }

void Session::removeCurrentSelectingNext() { rotaplan::removeCurrentSelectingNext(cycle_); }

void Session::shuffle() { rotaplan::shuffle(cycle_, scratch_, random_); }

void Session::moveUp() { rotaplan::moveUp(cycle_); }

void Session::moveDown() { rotaplan::moveDown(cycle_); }

void Session::pressOnCycle(int row) { drag_.press(cycle_, row); }

void Session::releaseOnCycle(int row) { drag_.release(cycle_, row); }

} // namespace rotaplan
