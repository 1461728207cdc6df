/*
 * Turns a check's report into terminal lines and an exit status. `report` decides which findings
 * to print, and adds lines on an interrupted save and on the fixes made. Warnings and fixes go to
 * `out_`. Failures go through `failure`, which writes to `err_` behind `prefix_` and returns
 * `kExitFailure`.
 */
#include "cli/CheckOutput.h"

#include "cli/ExitStatus.h"
#include "core/text/ShownText.h"

#include <ostream>

namespace rotaplan::cli {

namespace {

// The window's messages send the user to its menu; a terminal user names the folder instead.
constexpr const char* kNoFolderGiven =
    "Path is not set! Give the path to Your 'cstrike' folder as GAME_FOLDER.";
constexpr const char* kNoCycleFile =
    "File 'mapcycle.txt' not found! Give the path to Your 'cstrike' folder as GAME_FOLDER.";
constexpr const char* kNoMapsFolder =
    "Folder 'maps' not found! Give the path to Your 'cstrike' folder as GAME_FOLDER.";
constexpr const char* kNotValidPath = "Is not a valid path!";
constexpr const char* kEmptyListToSave = "Due to errors, You cannot save an empty list...";

// Only a missing cycle file or a missing maps folder gets its own message; every other value falls
// through to `kNotValidPath`.
const char* problemText(FolderProblem problem) {
    switch (problem) {
    case FolderProblem::NoCycleFile:
        return kNoCycleFile;
    case FolderProblem::NoMapsFolder:
        return kNoMapsFolder;
    case FolderProblem::None:
    case FolderProblem::NotGameFolderName:
        break;
    }
    return kNotValidPath;
}

} // namespace

int CheckOutput::report(const CheckReport& report, const std::string& address,
                        const std::string& cycleFile) {
    // A folder problem ends the report before anything reaches `out_`.
    if (report.folderProblem != FolderProblem::None)
        return failure(address + ": " + problemText(report.folderProblem));
    printInterruptedSave(report.interruptedSave, cycleFile);
    int status = kExitClean;
    // After a saved fix, the fixes are listed first, then only the findings that remain; otherwise
    // the findings from before any fix are shown.
    if (report.fix == FixOutcome::Saved) {
        printFixes(report.fixes, cycleFile);
        status = print(report.findingsAfterFix);
    } else {
        status = print(report.findings);
    }
    // An empty result only adds this message and goes on, so the status still comes from the
    // findings.
    if (report.fix == FixOutcome::WouldEmpty)
        err_ << prefix_ << kEmptyListToSave << '\n';
    // A failed or refused save is reported ahead of `report.failure`, so only one failure message
    // is printed.
    if (report.fix == FixOutcome::SaveFailed || report.fix == FixOutcome::FileChanged)
        return failure(report.saveFailure + "; nothing was changed");
    if (report.failure)
        return failure(*report.failure);
    const InterruptedSave::State left = report.interruptedSave.state;
    // An interrupted save that is part-written or has changed since raises a clean status to
    // `kExitFindings` but never overrides a worse one; `Restored` does not count.
    const bool leftToSeeTo =
        left == InterruptedSave::State::PartWritten || left == InterruptedSave::State::ChangedSince;
    return leftToSeeTo && status == kExitClean ? kExitFindings : status;
}

int CheckOutput::noFolderGiven() { return failure(kNoFolderGiven); }

int CheckOutput::failure(const std::string& message) {
    err_ << prefix_ << message << '\n';
    return kExitFailure;
}

void CheckOutput::printInterruptedSave(const InterruptedSave& left, const std::string& cycleFile) {
    switch (left.state) {
    case InterruptedSave::State::None:
        return;
    case InterruptedSave::State::PartWritten:
        out_ << cycleFile
             << ": warning: a save was interrupted part-way: the file is part new, part old; "
                "--fix puts back its content from before that save\n";
        return;
    case InterruptedSave::State::Restored:
        out_ << cycleFile << ": fixed: put back the content from before an interrupted save\n";
        return;
    case InterruptedSave::State::ChangedSince:
        out_ << cycleFile
             << ": warning: a save was interrupted, and the file has changed since; its content "
                "from before that save is in "
             << left.copy << '\n';
        return;
    }
}

// Each fix is printed as file:line; a replacement shows the old and new text, and no replacement
// means the line was removed.
void CheckOutput::printFixes(const std::vector<LineFix>& fixes, const std::string& cycleFile) {
    for (const LineFix& fix : fixes) {
        out_ << cycleFile << ':' << fix.line << ": fixed: ";
        if (fix.replacement)
            out_ << "'" << shownText(fix.original) << "' is now '" << shownText(*fix.replacement)
                 << "'\n";
        else
            out_ << "removed the line '" << shownText(fix.original) << "'\n";
    }
}

int CheckOutput::print(const std::vector<Finding>& findings) {
    int status = kExitClean;
    for (const Finding& finding : findings) {
        out_ << findingLine(finding) << '\n';
        // Notes are printed but leave the status clean, so a report holding only notes returns
        // `kExitClean`.
        if (finding.severity != Severity::Note)
            status = kExitFindings;
    }
    return status;
}

} // namespace rotaplan::cli
