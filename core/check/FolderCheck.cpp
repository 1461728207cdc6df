#include "core/check/FolderCheck.h"

#include "core/editor/EntryList.h"
#include "core/editor/MapCatalog.h"
#include "core/folders/GameFiles.h"
#include "core/maps/MapFileCheck.h"
#include "core/server/ServerReadingPass.h"
#include "fs/AccessError.h"

#include <exception>
#include <memory>
#include <utility>

namespace rotaplan {

namespace {

FolderProblem folderProblem(GameFolder& folder) {
    const FolderProblem problem = checkGameFolder(folder);
    if (problem != FolderProblem::NotGameFolderName)
        return problem;
    if (!folder.hasCycleFile())
        return FolderProblem::NoCycleFile;
    if (!folder.hasMapsFolder())
        return FolderProblem::NoMapsFolder;
    return problem;
}

// The maps folder's entries as the catalogue scan takes them, noting on the way the files whose
// extension is ".bsp" in other letter case: the catalogue keeps no extensions, and its mask
// ignores letter case. One listing serves both, which counts on a remote folder.
class NotingOtherCaseFiles : public MapsListing {
public:
    NotingOtherCaseFiles(std::unique_ptr<MapsListing> listing, std::vector<std::string>& files)
        : listing_(std::move(listing)), files_(files) {}

    bool next(std::string& name) override {
        if (!listing_->next(name))
            return false;
        if (!name.ends_with(kMapFileSuffix))
            files_.push_back(name);
        return true;
    }
    bool isRegularFile() const override { return listing_->isRegularFile(); }

private:
    std::unique_ptr<MapsListing> listing_;
    std::vector<std::string>& files_;
};

void checkText(const CheckRequest& request, GameFolder& folder, CheckReport& report) {
    const std::string cycleFile = folder.cycleFileName();
    LoadedCycleFile loaded = folder.readCycleFile();
    report.cycleText = std::move(loaded.bytes);
    const std::string& text = report.cycleText;
    const MapsFolder maps = scanMapsFolder(folder);
    const CheckPasses passes = checkPasses(request);

    RotationReport checked = checkRotation(text, maps, passes, cycleFile, &folder);
    report.findings = std::move(checked.findings);
    report.fixesOffered = checked.fixes;
    if (!request.fix || checked.fixes.empty())
        return;
    const std::string fixed = applyFixes(text, checked.fixes);
    // The window refuses to save an empty rotation; so does the fix.
    if (fixed.empty() || fixed.front() == '\0') {
        report.fix = FixOutcome::WouldEmpty;
        return;
    }
    try {
        // Only over the text that was checked: another program's save meanwhile is kept.
        folder.replaceCycleFile([&](const PutPiece& put) { return put(fixed); }, &loaded.stamp);
    } catch (const FileChanged& error) {
        report.fix = FixOutcome::FileChanged;
        report.saveFailure = error.what();
        return;
    } catch (const AccessError& error) {
        report.fix = FixOutcome::SaveFailed;
        report.saveFailure = error.what();
        return;
    }
    report.fix = FixOutcome::Saved;
    report.fixes = std::move(checked.fixes);
    report.findingsAfterFix = checkRotation(fixed, maps, passes, cycleFile, &folder).findings;
}

} // namespace

MapsFolder scanMapsFolder(GameFolder& folder) {
    EntryList names;
    MapCatalog catalog(names);
    std::vector<std::string> otherCaseFiles;
    catalog.rescan(
        std::make_unique<NotingOtherCaseFiles>(folder.listMaps(kMapMask), otherCaseFiles));
    return {names.takeAll(), std::move(otherCaseFiles)};
}

CheckPasses checkPasses(const CheckRequest& request) {
    CheckPasses passes{&rotationLinesPass(), &serverReadingPass()};
    if (request.unused)
        passes.push_back(&unusedMapsPass());
    if (!request.linesOnly)
        passes.push_back(request.allMaps ? &allMapFilesPass() : &mapFilesPass());
    return passes;
}

CheckReport checkFolder(const CheckRequest& request, GameFolder& folder) {
    CheckReport report;
    try {
        report.folderProblem = folderProblem(folder);
        if (report.folderProblem != FolderProblem::None)
            return report;
        // A save in place that died part-way: with a fix its old content goes back when the
        // file is still as the save left it.
        report.interruptedSave = folder.interruptedSave(request.fix);
        checkText(request, folder, report);
    } catch (const std::exception& error) {
        report.failure = error.what();
    }
    return report;
}

} // namespace rotaplan
