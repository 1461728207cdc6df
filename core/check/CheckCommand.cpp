/*
 * Runs the check command from the command line. parse turns the arguments into Options, and
 * runCheckCommand takes the folder from the arguments or from the remembered settings, opens it
 * through the opener and refuses it when it fails the game folder check. check then reports any
 * interrupted save, and checkText runs the rotation check over the cycle file and the scanned
 * maps. With --fix it applies the fixes, writes the file with the stamp from its read, and checks
 * the fixed text again. Findings print as FILE:LINE: severity: message, and the exit status is one
 * of the three constants below.
 */
#include "core/check/CheckCommand.h"

#include "core/editor/CommandResult.h"
#include "core/editor/EntryList.h"
#include "core/editor/MapCatalog.h"
#include "core/folders/GameFolder.h"
#include "core/maps/MapFileCheck.h"
#include "core/rotation/RotationCheck.h"
#include "core/server/ServerReadingPass.h"
#include "core/settings/Settings.h"
#include "core/text/ShownText.h"
#include "fs/AccessError.h"

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace rotaplan {

namespace {

constexpr const char* kUsage =
    "Usage: rotaplan check [--unused] [--all-maps | --lines-only] [--fix] [GAME_FOLDER]\n"
    "\n"
    "Checks the map rotation of a game folder: every line of its mapcycle.txt against the maps\n"
    "in its maps folder, then the map files the rotation names, for what stops the server at\n"
    "the map change and what its players will miss. Prints one line per finding,\n"
    "FILE:LINE: error|warning|note: message. Without GAME_FOLDER, checks the game folder the\n"
    "program remembers.\n"
    "\n"
    "  --unused      also note every map in maps that the rotation never names\n"
    "  --all-maps    read every map file in maps, not only those the rotation names\n"
    "  --lines-only  check the lines alone and read no map file\n"
    "  --fix         make every fix that has exactly one answer, save the file and print what\n"
    "                changed; without it nothing is written\n"
    "  --help        show this help\n"
    "\n"
    "Exit status: 0 when nothing is above a note, 1 when there is a warning or an error,\n"
    "2 when the folder or the file cannot be read or written.\n";

constexpr const char* kPrefix = "rotaplan check: ";
// kFailed also answers options that cannot be parsed, before any folder is opened.
constexpr int kClean = 0;
constexpr int kFindings = 1;
constexpr int kFailed = 2;

struct Options {
    bool help = false;
    bool unused = false;
    bool fix = false;
    bool allMaps = false;
    bool linesOnly = false;
    std::optional<std::string> folder;
};

// The options, or the reason they make no sense.
std::optional<Options> parse(const std::vector<std::string>& args, std::ostream& err) {
    Options options;
    // After '--' every argument is taken as the folder, even one that starts with '-'.
    bool onlyFolders = false;
    for (const auto& arg : args) {
        if (!onlyFolders && arg == "--") {
            onlyFolders = true;
        } else if (!onlyFolders && (arg == "--help" || arg == "-h")) {
            options.help = true;
        } else if (!onlyFolders && arg == "--unused") {
            options.unused = true;
        } else if (!onlyFolders && arg == "--fix") {
            options.fix = true;
        } else if (!onlyFolders && arg == "--all-maps") {
            options.allMaps = true;
        } else if (!onlyFolders && arg == "--lines-only") {
            options.linesOnly = true;
        } else if (!onlyFolders && arg.size() > 1 && arg.front() == '-') {
            err << kPrefix << "unknown option '" << arg << "'\n";
            return std::nullopt;
        } else if (options.folder) {
            err << kPrefix << "one game folder only, not '" << *options.folder << "' and '" << arg
                << "'\n";
            return std::nullopt;
        } else {
            options.folder = arg;
        }
    }
    // Checked after the loop, so the two options clash in either order.
    if (options.allMaps && options.linesOnly) {
        err << kPrefix << "'--all-maps' reads map files, '--lines-only' none: give one of them\n";
        return std::nullopt;
    }
    return options;
}

// The window's messages send the user to its menu; a terminal user names the folder instead.
constexpr const char* kNoFolderGiven =
    "Path is not set! Give the path to Your 'cstrike' folder as GAME_FOLDER.";
constexpr const char* kNoCycleFile =
    "File 'mapcycle.txt' not found! Give the path to Your 'cstrike' folder as GAME_FOLDER.";
constexpr const char* kNoMapsFolder =
    "Folder 'maps' not found! Give the path to Your 'cstrike' folder as GAME_FOLDER.";

// What is wrong with the folder, or nothing when it passes the game folder check. A folder of
// another name is named for the file or folder it lacks first, if any.
const char* folderProblem(GameFolder& folder) {
    switch (checkGameFolder(folder)) {
    case FolderProblem::None:
        return nullptr;
    case FolderProblem::NoCycleFile:
        return kNoCycleFile;
    case FolderProblem::NoMapsFolder:
        return kNoMapsFolder;
    case FolderProblem::NotGameFolderName:
        break;
    }
    if (!folder.hasCycleFile())
        return kNoCycleFile;
    if (!folder.hasMapsFolder())
        return kNoMapsFolder;
    // Reached when the folder has both the cycle file and the maps folder but fails the check for
    // its name.
    return kNotValidPath;
}

const char* severityName(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    // Note, and any value outside the three named ones, print as a note.
    return "note";
}

void print(std::ostream& out, const std::vector<Finding>& findings) {
    for (const Finding& finding : findings) {
        out << finding.file;
        // A line of 0 stands for the whole file and prints as FILE: with no number.
        if (finding.line > 0)
            out << ':' << finding.line;
        out << ": " << severityName(finding.severity) << ": " << finding.message << '\n';
    }
}

void printFixes(std::ostream& out, const std::string& file, const std::vector<LineFix>& fixes) {
    for (const LineFix& fix : fixes) {
        out << file << ':' << fix.line << ": fixed: ";
        // A fix with no replacement removed its line, as happens for an empty line.
        if (fix.replacement)
            out << "'" << shownText(fix.original) << "' is now '" << shownText(*fix.replacement)
                << "'\n";
        else
            out << "removed the line '" << shownText(fix.original) << "'\n";
    }
}

int exitStatus(const std::vector<Finding>& findings) {
    // Notes alone, or no findings at all, keep the status at 0; the first warning or error gives
    // 1.
    for (const Finding& finding : findings) {
        if (finding.severity != Severity::Note)
            return kFindings;
    }
    return kClean;
}

// The maps folder's entries as the catalogue scan takes them, noting on the way the files whose
// extension is ".bsp" in other letter case: the catalogue keeps no extensions, and its mask
// ignores letter case. One listing serves both, which counts on a remote folder.
class NotingOtherCaseFiles : public MapsListing {
public:
    NotingOtherCaseFiles(std::unique_ptr<MapsListing> listing, std::vector<std::string>& files)
        : listing_(std::move(listing)), files_(files) {}

    // Every name the listing gives passes through unchanged; those not ending in '.bsp' exactly,
    // such as de_x.BSP, are also noted. At the end of the listing nothing is noted.
    bool next(std::string& name) override {
        if (!listing_->next(name))
            return false;
        if (!name.ends_with(".bsp"))
            files_.push_back(name);
        return true;
    }
    bool isRegularFile() const override { return listing_->isRegularFile(); }

private:
    std::unique_ptr<MapsListing> listing_;
    std::vector<std::string>& files_;
};

MapsFolder scanMaps(GameFolder& folder) {
    EntryList names;
    // A catalogue of its own over a throwaway list, not the window's; takeAll then moves the names
    // out.
    MapCatalog catalog(names);
    std::vector<std::string> otherCaseFiles;
    // files_ refers to otherCaseFiles, which outlives the rescan that fills it.
    catalog.rescan(
        std::make_unique<NotingOtherCaseFiles>(folder.listMaps(kMapMask), otherCaseFiles));
    return {names.takeAll(), std::move(otherCaseFiles)};
}

CheckPasses passesFor(const Options& options) {
    // The rotation lines and server reading passes always run; --unused adds the unused maps pass,
    // and a map file pass follows unless --lines-only, over all maps with --all-maps.
    CheckPasses passes{&rotationLinesPass(), &serverReadingPass()};
    if (options.unused)
        passes.push_back(&unusedMapsPass());
    if (!options.linesOnly)
        passes.push_back(options.allMaps ? &allMapFilesPass() : &mapFilesPass());
    return passes;
}

// A save in place that died part-way: with --fix its old content goes back when the file is
// still as the save left it. Gives whether something is left for the user to see to.
bool reportInterruptedSave(const Options& options, GameFolder& folder, std::ostream& out) {
    // With --fix the interrupted save may be undone here, giving Restored.
    const InterruptedSave left = folder.interruptedSave(options.fix);
    if (left.state == InterruptedSave::State::None)
        return false;
    out << folder.cycleFileName();
    if (left.state == InterruptedSave::State::ChangedSince) {
        out << ": warning: a save was interrupted, and the file has changed since; its content "
               "from before that save is in "
            << left.copy << '\n';
    } else if (left.state == InterruptedSave::State::Restored) {
        out << ": fixed: put back the content from before an interrupted save\n";
        // With the old content back, the exit status is left to the check itself.
        return false;
    } else {
        out << ": warning: a save was interrupted part-way: the file is part new, part old; "
               "--fix puts back its content from before that save\n";
    }
    return true;
}

int checkText(const Options& options, GameFolder& folder, std::ostream& out, std::ostream& err) {
    const std::string cycleFile = folder.cycleFileName();
    // The text and its stamp come from one read, so the save below can tell whether the file
    // changed since.
    const LoadedCycleFile loaded = folder.readCycleFile();
    const std::string& text = loaded.bytes;
    const MapsFolder maps = scanMaps(folder);
    const CheckPasses passes = passesFor(options);

    RotationReport report = checkRotation(text, maps, passes, cycleFile, &folder);
    // Without --fix, or with nothing to fix, the first findings are final and nothing is written.
    if (!options.fix || report.fixes.empty()) {
        print(out, report.findings);
        return exitStatus(report.findings);
    }
    // A text starting with NUL counts as empty below, as a NUL ends the rotation.
    const std::string fixed = applyFixes(text, report.fixes);
    // The window refuses to save an empty rotation; so does the fix.
    if (fixed.empty() || fixed.front() == '\0') {
        print(out, report.findings);
        err << kPrefix << kEmptyListToSave << '\n';
        return exitStatus(report.findings);
    }
    try {
        // Only over the text that was checked: another program's save meanwhile is kept.
        folder.replaceCycleFile([&](const PutPiece& put) { return put(fixed); }, &loaded.stamp);
    } catch (const AccessError& error) {
        // On a failed write the findings printed are those of the text as read, and the status is
        // 2.
        print(out, report.findings);
        err << kPrefix << error.what() << "; nothing was changed\n";
        return kFailed;
    }
    printFixes(out, cycleFile, report.fixes);
    // Checking the fixed text again makes the printed findings and the status describe the file as
    // saved.
    report = checkRotation(fixed, maps, passes, cycleFile, &folder);
    print(out, report.findings);
    return exitStatus(report.findings);
}

int check(const Options& options, GameFolder& folder, std::ostream& out, std::ostream& err) {
    const bool interrupted = reportInterruptedSave(options, folder, out);
    const int status = checkText(options, folder, out, err);
    // An interrupted save left for the user turns a clean result into 1; a 1 or 2 stays as it is.
    return interrupted && status == kClean ? kFindings : status;
}

} // namespace

int runCheckCommand(const std::vector<std::string>& args, const std::string& settingsPath,
                    std::ostream& out, std::ostream& err, const GameFolderOpener& folders) {
    const std::optional<Options> options = parse(args, err);
    if (!options) {
        err << "Try 'rotaplan check --help'.\n";
        return kFailed;
    }
    if (options->help) {
        out << kUsage;
        return kClean;
    }
    std::string address;
    try {
        // A folder on the command line wins; only without one is the settings file read, which can
        // throw.
        address = options->folder ? *options->folder : readRememberedFolder(settingsPath);
    } catch (const AccessError& error) {
        err << kPrefix << error.what() << '\n';
        return kFailed;
    }
    // An empty address, given or remembered, stops here before any folder is opened.
    if (address.empty()) {
        err << kPrefix << kNoFolderGiven << '\n';
        return kFailed;
    }
    try {
        // Opening the folder, the folder check and the whole check run inside this try, so any
        // std::exception from them ends in status 2.
        const std::unique_ptr<GameFolder> folder = folders.open(address);
        if (const char* problem = folderProblem(*folder)) {
            err << kPrefix << address << ": " << problem << '\n';
            return kFailed;
        }
        return check(*options, *folder, out, err);
    } catch (const std::exception& error) {
        // A file that cannot be read, or a folder too large for memory.
        err << kPrefix << error.what() << '\n';
        return kFailed;
    }
}

} // namespace rotaplan
