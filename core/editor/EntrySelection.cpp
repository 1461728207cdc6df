/*
 * Picks the row holding the text, then clears every other selection before making it current.
 */
#include "core/editor/EntrySelection.h"

#include "core/editor/EntryList.h"

namespace rotaplan {

int selectEntry(EntryList& list, std::string_view text, int preferred) {
    int row =
        preferred >= 0 && preferred < list.count() && list.text(preferred) == text ? preferred : -1;
    for (int i = 0; row < 0 && i < list.count(); ++i) {
        if (list.text(i) == text)
            row = i;
    }
    if (row < 0)
        return -1;
    // Done before setCurrent because in a multi-selection list setCurrent only adds to the
    // selection.
    for (int i = 0; i < list.count(); ++i) {
        if (i != row && list.isSelected(i))
            list.setSelected(i, false);
    }
    list.setCurrent(row);
    return row;
}

} // namespace rotaplan
