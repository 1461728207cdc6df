#pragma once

#include "core/folders/GameFolder.h"
#include "core/rotation/RotationCheck.h"

#include <optional>
#include <string>
#include <vector>

namespace rotaplan {

// What to check in a game folder, and whether to mend it.
struct CheckRequest {
    // Also note every map in maps that the rotation never names.
    bool unused = false;
    // Make every fix that has exactly one answer and save the file; without it nothing is
    // written.
    bool fix = false;
    // Read every map file in maps, not only those the rotation names.
    bool allMaps = false;
    // Check the lines alone and read no map file; allMaps then reads none either.
    bool linesOnly = false;
};

// How the fix ended.
enum class FixOutcome {
    NotMade,     // no fix asked for, or none to make
    Saved,       // the fixed rotation is in the file
    WouldEmpty,  // refused: the fixed rotation would be empty, which the window won't save
    SaveFailed,  // the save failed; nothing was changed
    FileChanged, // another program saved the file since it was read; nothing was changed
};

// What the check of a game folder found, step by step.
struct CheckReport {
    // Why the folder is no game folder; nothing else was looked at then. A folder of another
    // name is named for the file or folder it lacks first, if any.
    FolderProblem folderProblem = FolderProblem::None;
    // What an interrupted save left; with `fix`, its old content is put back where it can be.
    InterruptedSave interruptedSave = {};
    // The file's bytes as they were read and checked.
    std::string cycleText = {};
    // The findings in the file as it was read.
    std::vector<Finding> findings = {};
    // Every fix that has exactly one answer, in line order, whether or not it was made.
    std::vector<LineFix> fixesOffered = {};
    FixOutcome fix = FixOutcome::NotMade;
    // The fixes that were saved.
    std::vector<LineFix> fixes = {};
    // Why the save failed, the message of SaveFailed and FileChanged.
    std::string saveFailure = {};
    // The findings in the file as it was saved.
    std::vector<Finding> findingsAfterFix = {};
    // A failure that ended the check before its end: a file that cannot be read, a folder too
    // large for memory, a lost connection. What the steps before it found stays in the report.
    std::optional<std::string> failure = {};
};

// Checks the folder's rotation against its maps folder, then the map files the rotation names,
// for what stops the server at the map change and what its players will miss.
CheckReport checkFolder(const CheckRequest& request, GameFolder& folder);

// The passes the request asks for, in their order.
CheckPasses checkPasses(const CheckRequest& request);

// The maps folder as the check sees it, from one listing.
MapsFolder scanMapsFolder(GameFolder& folder);

} // namespace rotaplan
