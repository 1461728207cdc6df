#pragma once

#include <vector>

namespace rotaplan {

// Told of every change of an EntryList, so that a view can follow it. Each "about to" call
// comes before the change, its partner after it.
class ListObserver {
public:
    virtual ~ListObserver() = default;

    virtual void rowsAboutToBeInserted(int first, int last) = 0;
    virtual void rowsInserted() = 0;
    virtual void rowsAboutToBeRemoved(int first, int last) = 0;
    virtual void rowsRemoved() = 0;
    // One row moves from `from` to `to`; the rows between shift by one towards `from`.
    virtual void rowAboutToBeMoved(int from, int to) = 0;
    virtual void rowMoved() = 0;
    virtual void aboutToReset() = 0;
    virtual void wasReset() = 0;
    virtual void rowChanged(int row) = 0;
    virtual void aboutToReorder() = 0;
    // newRowOf[old row] is where each entry that was there before now stands.
    virtual void reordered(const std::vector<int>& newRowOf) = 0;
    virtual void currentChanged(int row) = 0;
    virtual void selectionChanged(int row, bool selected) = 0;
};

} // namespace rotaplan
