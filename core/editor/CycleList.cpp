/*
 * Moves the cycle list between the game folder's cycle file and an EntryList: loading reads the
 * file, then refills the list from its lines; saving hands the folder a producer that writes the
 * entries out piece by piece. Allocation failures while splitting or saving surface as
 * AccessError("Out of memory").
 */
#include "core/editor/CycleList.h"

#include "core/editor/EntryList.h"
#include "core/rotation/CycleFile.h"
#include "fs/AccessError.h"

#include <new>
#include <string>
#include <vector>

namespace rotaplan {

void fillCycleList(EntryList& cycle, std::string_view text) {
    // The new lines go into the storage of the old entries: a reload touches no fresh memory.
    std::vector<std::string> lines = cycle.takeAll();
    try {
        splitCycleTextInto(text, lines);
    } catch (const std::bad_alloc&) {
        throw AccessError("Out of memory");
    }
    cycle.appendBatch(std::move(lines));
    if (cycle.count() > 0)
        cycle.setCurrent(0);
}

ContentPieces cycleContent(const EntryList& cycle) {
    // The lambda keeps a reference to cycle, so the list must outlive the returned pieces.
    return [&cycle](const PutPiece& put) { return putCycleText(cycle.entries(), put); };
}

FileStamp loadCycleList(EntryList& cycle, GameFolder& folder) {
    const LoadedCycleFile file = folder.readCycleFile();
    fillCycleList(cycle, file.bytes);
    return file.stamp;
}

FileStamp saveCycleList(const EntryList& cycle, GameFolder& folder, const FileStamp* expected) {
    try {
        return folder.replaceCycleFile(cycleContent(cycle), expected);
    } catch (const std::bad_alloc&) {
        throw AccessError("Out of memory");
    }
}

} // namespace rotaplan
