/*
 * Carries out the session's commands on its lists. The folder and file commands read the
 * remembered folder again from the settings and check it. They then fill the cycle from the
 * folder's cycle file and the maps through the catalogue, and answer with a CommandResult that
 * names the message box to show and whether the window closes. The editing operations hand the
 * session's lists, and the random source where order is chosen at random, to the free functions of
 * the same name. gamePath_ is a reference, to the session's own string or to the caller's, so each
 * write here is seen through both.
 */
#include "Session.h"

#include "CycleFile.h"
#include "Editing.h"
#include "FileSystem.h"
#include "GameFolder.h"
#include "Settings.h"

#include <utility>

namespace rotaplan {

namespace {

CommandResult errorBox(const char* message) { return {CommandResult::Box::Error, message, false}; }

CommandResult closing() { return {CommandResult::Box::None, {}, true}; }

} // namespace

Session::Session(SettingsFiles settings, Collation mapOrder)
    : Session(std::move(settings), ownGamePath_, std::move(mapOrder)) {}

// catalog_ gets maps_, which is declared before it and so is already built when the catalogue
// takes it.
Session::Session(SettingsFiles settings, std::string& gamePath, Collation mapOrder)
    : settings_(std::move(settings)), gamePath_(gamePath),
      maps_({.sorted = true, .multiSelect = true}, std::move(mapOrder)), catalog_(maps_) {}

StartupOutcome Session::start() {
    gamePath_ = readRememberedFolder(settings_.fileToRead());
    if (!isGameFolder(gamePath_))
        return StartupOutcome::FolderNeeded;
    loadCycleList(cycle_, cycleFilePath(gamePath_));
    catalog_.rescan(scanFolderPath(gamePath_), kMapMask);
    return StartupOutcome::ListsFilled;
}

CommandResult Session::applyChosenFolder(const std::string& folder) {
    // The folder is checked before anything is written, so a refused folder leaves the settings
    // and the game path as they were.
    if (!isGameFolder(folder))
        return errorBox(kNotValidPath);
    writeRememberedFolder(settings_, folder);
    gamePath_ = folder;
    loadCycleList(cycle_, cycleFilePath(gamePath_));
    catalog_.rescan(scanFolderPath(gamePath_), kMapMask);
    return closing();
}

CommandResult Session::reloadCycle(CycleReload reload) {
    // The game path is read again from the settings on every reload, not taken from the last start
    // or folder choice.
    gamePath_ = readRememberedFolder(settings_.fileToRead());
    if (gamePath_.empty() || !fs::isFile(cycleFilePath(gamePath_)))
        return errorBox(kCycleFileNotFound);
    if (reload == CycleReload::EmptyListFirst)
        cycle_.clear();
    loadCycleList(cycle_, cycleFilePath(gamePath_));
    return {};
}

CommandResult Session::rescanMapsFolder() {
    gamePath_ = readRememberedFolder(settings_.fileToRead());
    if (gamePath_.empty() || !fs::isDirectory(mapsFolderPath(gamePath_)))
        return errorBox(kMapsFolderNotFound);
    catalog_.rescan(scanFolderPath(gamePath_), kMapMask);
    return {};
}

CommandResult Session::save() {
    if (cycle_.count() == 0)
        return {CommandResult::Box::Information, kEmptyListToSave, false};
    // An empty path would name a mapcycle.txt outside any game folder.
    if (gamePath_.empty())
        return errorBox(kPathNotSet);
    saveCycleList(cycle_, cycleFilePath(gamePath_));
    return {};
}

CommandResult Session::saveAndExit() {
    CommandResult result = save();
    // Only a save that raised no box closes the window; the information and error answers of save
    // keep it open.
    if (result.box == CommandResult::Box::None)
        result.closeWindow = true;
    return result;
}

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
