#pragma once

#include <cstdint>

namespace rotaplan {

class EntryList;
class RandomSource;

// Puts the entries in a uniformly random order through the scratch list, which is empty before
// and after; the first entry becomes current.
void shuffle(EntryList& cycle, EntryList& scratch, RandomSource& random);
// Swap the current entry with its neighbour; it stays current.
void moveUp(EntryList& cycle);
void moveDown(EntryList& cycle);

// Drag to a row: a press over an entry remembers it, a release over another entry moves it
// there. Rows are those under the pointer, -1 for none.
class DragSource {
public:
    void press(const EntryList& cycle, int row);
    void release(EntryList& cycle, int row);

private:
    bool pending_ = false;
    int index_ = 0;
    // The cycle list's version at the press: a release after any change of the list applies
    // nothing, so a lost release never moves a stale index.
    std::uint64_t version_ = 0;
};

} // namespace rotaplan
