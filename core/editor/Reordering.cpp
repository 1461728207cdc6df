#include "core/editor/Reordering.h"

#include "core/editor/EntryList.h"
#include "core/editor/RandomSource.h"

#include <utility>
#include <vector>

namespace rotaplan {

void shuffle(EntryList& cycle, EntryList& scratch, RandomSource& random) {
    if (cycle.count() == 0)
        return;
    scratch.appendBatch(cycle.takeAll());

    // Rows before k are placed; each draw picks among the rows from k on and swaps its pick into
    // row k, so a placed entry leaves no gap to close up and the whole shuffle stays linear.
    std::vector<std::string> entries = scratch.takeAll();
    for (std::size_t k = 0; k + 1 < entries.size(); ++k)
        std::swap(entries[k], entries[k + random.draw(entries.size() - k)]);

    cycle.appendBatch(std::move(entries));
    cycle.setCurrent(0);
}

namespace {

void swapWithNeighbour(EntryList& cycle, int i, int neighbour) {
    std::string a = cycle.text(i);
    std::string b = cycle.text(neighbour);
    cycle.replace(i, std::move(b));
    cycle.replace(neighbour, std::move(a));
    cycle.setCurrent(neighbour);
}

} // namespace

void moveUp(EntryList& cycle) {
    const int i = cycle.currentIndex();
    if (cycle.count() == 0 || i <= 0)
        return;
    swapWithNeighbour(cycle, i, i - 1);
}

void moveDown(EntryList& cycle) {
    const int i = cycle.currentIndex();
    if (cycle.count() == 0 || i < 0 || i >= cycle.count() - 1)
        return;
    swapWithNeighbour(cycle, i, i + 1);
}

void DragSource::press(const EntryList& cycle, int row) {
    if (row < 0 || row >= cycle.count())
        return;
    pending_ = true;
    index_ = row;
    version_ = cycle.version();
}

void DragSource::release(EntryList& cycle, int row) {
    const bool applies =
        pending_ && cycle.version() == version_ && row >= 0 && row < cycle.count() && row != index_;
    pending_ = false;
    if (!applies)
        return;
    // Unchanged since the press, so the entry at the stored index is still the pressed one:
    // moving it is the delete and insert, without touching the rows beyond the distance.
    cycle.move(index_, row);
    cycle.setCurrent(row);
}

} // namespace rotaplan
