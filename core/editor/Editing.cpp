/*
 * Edits the cycle list through EntryList calls, each function first guarding its own empty-list or
 * no-current case.
 */
#include "core/editor/Editing.h"

#include "core/editor/EntryList.h"
#include "core/editor/RandomSource.h"

#include <string>
#include <vector>

namespace rotaplan {

void addSelected(const EntryList& maps, EntryList& cycle) {
    std::vector<std::string> selected;
    const int n = maps.count();
    for (int i = 0; i < n; ++i) {
        if (maps.isSelected(i))
            selected.push_back(maps.text(i));
    }
    if (!selected.empty())
        cycle.appendBatch(std::move(selected));
}

void addAll(const EntryList& maps, EntryList& cycle) {
    if (maps.count() > 0)
        cycle.appendAll(maps);
}

void addRandom(const EntryList& maps, EntryList& cycle, RandomSource& random) {
    if (maps.count() == 0)
        return;
    // draw(n) gives 0 to n-1, so with 5 maps i is one of rows 0 to 4 and text(i) never throws.
    const auto i = static_cast<int>(random.draw(static_cast<std::size_t>(maps.count())));
    cycle.append(maps.text(i));
}

void removeCurrent(EntryList& cycle) {
    cycle.removeCurrent();
    if (cycle.count() > 0)
        cycle.setCurrent(0);
}

void removeAll(EntryList& cycle) { cycle.clear(); }

void removeCurrentSelectingNext(EntryList& cycle) {
    const int i = cycle.currentIndex();
    if (i < 0)
        return;
    cycle.remove(i);
    if (cycle.count() > 0)
        cycle.setCurrent(i == cycle.count() ? i - 1 : i);
}

} // namespace rotaplan
