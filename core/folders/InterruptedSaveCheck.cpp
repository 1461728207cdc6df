/*
 * Reports what an interrupted in-place save of mapcycle.txt left, and can undo it. The saved old
 * content is looked up by key, the current file is read through the folder, and the two are
 * compared to pick a state.
 */
#include "core/folders/InterruptedSaveCheck.h"

#include "fs/InterruptedSave.h"

namespace rotaplan {

InterruptedSave checkInterruptedSave(GameFolder& folder, const std::string& key, bool restore) {
    const std::optional<fs::InterruptedSave> left = fs::findInterruptedSaveByKey(key);
    // No saved copy under the key means no interrupted save.
    if (!left)
        return {};
    const LoadedCycleFile now = folder.readCycleFile();
    const fs::LeftFile state = fs::leftContentState(now.bytes, *left);
    // The stamp just read is passed as the expectation, so a file changed between the read and the
    // write is refused with FileChanged.
    if (restore && state == fs::LeftFile::AsTheWriteLeftIt)
        folder.replaceCycleFile([&](const PutPiece& put) { return put(left->oldContent); },
                                &now.stamp);
    // The copy is discarded after a restore or when the save had finished, and kept whenever the
    // file changed since.
    if (restore && state != fs::LeftFile::ChangedSince)
        fs::discardInterruptedSave(*left);
    using State = InterruptedSave::State;
    switch (state) {
    case fs::LeftFile::Saved:
        return {};
    case fs::LeftFile::ChangedSince:
        return {State::ChangedSince, left->copyPath};
    case fs::LeftFile::AsTheWriteLeftIt:
        break;
    }
    // Reached only from AsTheWriteLeftIt.
    return {restore ? State::Restored : State::PartWritten, left->copyPath};
}

} // namespace rotaplan
