#include "Reordering.h"

#include "EntryList.h"
#include "RandomSource.h"

#include <numeric>
#include <utility>
#include <vector>

namespace rotaplan {

void shuffle(EntryList& cycle, EntryList& scratch, RandomSource& random) {
    if (cycle.count() == 0)
        return;
    scratch.appendBatch(cycle.entries());
    cycle.clear();

    // Each draw picks among the scratch rows not yet placed; the placed row is swapped out of
    // the pool instead of erased, so the whole shuffle stays linear.
    const std::vector<std::string>& pool = scratch.entries();
    std::vector<std::size_t> unplaced(pool.size());
    std::iota(unplaced.begin(), unplaced.end(), std::size_t{0});
    std::vector<std::string> drawn;
    drawn.reserve(pool.size());
    while (!unplaced.empty()) {
        std::size_t pick = random.draw(unplaced.size());
        drawn.push_back(pool[unplaced[pick]]);
        unplaced[pick] = unplaced.back();
        unplaced.pop_back();
    }

    cycle.appendBatch(std::move(drawn));
    scratch.clear();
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
    text_ = cycle.text(row);
    version_ = cycle.version();
}

void DragSource::release(EntryList& cycle, int row) {
    const bool applies =
        pending_ && cycle.version() == version_ && row >= 0 && row < cycle.count() && row != index_;
    pending_ = false;
    if (!applies)
        return;
    // Unchanged since the press, so the entry at the stored index still holds the stored text:
    // moving it is the delete and insert, without touching the rows beyond the distance.
    cycle.move(index_, row);
    cycle.setCurrent(row);
}

} // namespace rotaplan
