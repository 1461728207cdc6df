/*
 * Checks that selectEntry makes the entry with a given text current, trying the preferred row
 * first and otherwise the first row with that text, and that in a multi-selection list it leaves
 * only that entry selected. Each table row gives a name, the edit, the entries and current row
 * before, and the entries and current row after.
 */
#include "core/editor/EntrySelection.h"
#include "core/editor/EntryList.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

namespace rotaplan {
namespace {

using testing::expectListEdits;
using testing::Lines;

// Binds the text and the preferred row into an edit that expectListEdits applies to each case's
// list; a preferred row of -1 or past the end is simply not used.
auto selecting(const char* text, int preferred) {
    return [text, preferred](EntryList& list) { selectEntry(list, text, preferred); };
}

// In the second case row 2 holds "c", so the first "b" at row 1 wins over the "b" at row 3.
TEST(EntrySelection, TheEntryWithTheTextBecomesCurrentThePreferredOneFirst) {
    expectListEdits({
        {"the preferred entry",
         selecting("b", 3),
         {"a", "b", "c", "b"},
         0,
         {"a", "b", "c", "b"},
         3},
        {"the first when the preferred one has another text",
         selecting("b", 2),
         {"a", "b", "c", "b"},
         0,
         {"a", "b", "c", "b"},
         1},
        {"no row preferred", selecting("c", -1), {"a", "b", "c"}, -1, {"a", "b", "c"}, 2},
        {"a preferred row past the end", selecting("c", 7), {"a", "b", "c"}, 0, {"a", "b", "c"}, 2},
        {"none with the text leaves the list", selecting("z", 0), {"a", "b"}, 1, {"a", "b"}, 1},
    });
}

TEST(EntrySelection, AMultiSelectionListKeepsTheOneEntrySelected) {
    EntryList maps(ListStyle{true, true});
    maps.appendBatch({"arena", "bridge", "canyon", "dust"});
    maps.setSelected(0, true);
    maps.setSelected(3, true);
    // Called without a preferred row, selectEntry returns the row it chose, here 2, and -1 when no
    // entry has the text.
    EXPECT_EQ(selectEntry(maps, "canyon"), 2);
    EXPECT_EQ(maps.currentIndex(), 2);
    for (int row = 0; row < maps.count(); ++row)
        EXPECT_EQ(maps.isSelected(row), row == 2) << row;
    // A failed search leaves the selection made by the earlier call in place.
    EXPECT_EQ(selectEntry(maps, "echo"), -1);
    EXPECT_TRUE(maps.isSelected(2));
}

} // namespace
} // namespace rotaplan
