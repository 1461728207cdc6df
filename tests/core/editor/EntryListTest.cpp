/*
 * Tests EntryList, the list of texts behind the editor. Each edit keeps the current index and the
 * selection attached to their entries, and a bad index raises a bounds error that leaves the list
 * as it was. A capacity limit lets a batch add what fits and then fail. A sorted list places
 * entries by a collation and merges batches in. A version changes only when the entries change.
 * ShadowView replays the observer calls on a copy of the rows, so any call that is wrong or in the
 * wrong order shows up as a copy unlike the list.
 */
#include "core/editor/EntryList.h"
#include "core/editor/ListObserver.h"
#include "fs/AccessError.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::Lines;

using testing::cycleOf;
using testing::expectListEdits;
using testing::thrownMessage;

// An insert at or before the current row moves the current index down one, and an insert after it
// does not. Removing the current row clears it to -1. A move carries the current entry with it,
// and a move across it shifts the index by one toward the gap that was left.
TEST(CurrentIndexRules, FollowTheCurrentEntry) {
    const Lines kABCD = {"a", "b", "c", "d"};
    expectListEdits({
        {"InsertBeforeCurrent",
         [](EntryList& l) { l.insert(0, "x"); },
         kABCD,
         2,
         {"x", "a", "b", "c", "d"},
         3},
        {"InsertAtCurrent",
         [](EntryList& l) { l.insert(2, "x"); },
         kABCD,
         2,
         {"a", "b", "x", "c", "d"},
         3},
        {"InsertAfterCurrent",
         [](EntryList& l) { l.insert(3, "x"); },
         kABCD,
         2,
         {"a", "b", "c", "x", "d"},
         2},
        {"InsertAtCountAppends",
         [](EntryList& l) { l.insert(4, "x"); },
         kABCD,
         2,
         {"a", "b", "c", "d", "x"},
         2},
        {"AppendKeepsCurrent",
         [](EntryList& l) { l.append("x"); },
         kABCD,
         1,
         {"a", "b", "c", "d", "x"},
         1},
        {"AppendWithNoCurrent",
         [](EntryList& l) { l.append(""); },
         kABCD,
         -1,
         {"a", "b", "c", "d", ""},
         -1},
        {"BatchAppendKeepsCurrent",
         [](EntryList& l) {
             // A batch goes after the current entry, so index 3 stays current.
             l.appendBatch({"x", "y"});
         },
         kABCD,
         3,
         {"a", "b", "c", "d", "x", "y"},
         3},
        {"RemoveBeforeCurrent", [](EntryList& l) { l.remove(1); }, kABCD, 2, {"a", "c", "d"}, 1},
        {"RemoveCurrent", [](EntryList& l) { l.remove(2); }, kABCD, 2, {"a", "b", "d"}, -1},
        {"RemoveAfterCurrent", [](EntryList& l) { l.remove(3); }, kABCD, 2, {"a", "b", "c"}, 2},
        {"DeleteCurrentEntry",
         [](EntryList& l) { l.removeCurrent(); },
         kABCD,
         2,
         {"a", "b", "d"},
         -1},
        {"DeleteCurrentWithNoneDoesNothing",
         [](EntryList& l) { l.removeCurrent(); },
         kABCD,
         -1,
         {"a", "b", "c", "d"},
         -1},
        {"MoveCurrentDown", [](EntryList& l) { l.move(0, 3); }, kABCD, 0, {"b", "c", "d", "a"}, 3},
        {"MoveCurrentUp", [](EntryList& l) { l.move(3, 0); }, kABCD, 3, {"d", "a", "b", "c"}, 0},
        {"MoveAcrossCurrentDown",
         [](EntryList& l) { l.move(0, 3); },
         kABCD,
         2,
         {"b", "c", "d", "a"},
         1},
        {"MoveAcrossCurrentUp",
         [](EntryList& l) { l.move(3, 0); },
         kABCD,
         1,
         {"d", "a", "b", "c"},
         2},
        {"MoveOntoCurrentRow",
         [](EntryList& l) { l.move(0, 2); },
         kABCD,
         2,
         {"b", "c", "a", "d"},
         1},
        {"MoveBesideCurrent",
         [](EntryList& l) { l.move(1, 2); },
         kABCD,
         0,
         {"a", "c", "b", "d"},
         0},
        {"MoveToItself", [](EntryList& l) { l.move(1, 1); }, kABCD, 1, {"a", "b", "c", "d"}, 1},
        {"ReplaceCurrent",
         [](EntryList& l) { l.replace(2, "x"); },
         kABCD,
         2,
         {"a", "b", "x", "d"},
         2},
        {"ReplaceOther", [](EntryList& l) { l.replace(0, ""); }, kABCD, 2, {"", "b", "c", "d"}, 2},
        {"Clear", [](EntryList& l) { l.clear(); }, kABCD, 2, {}, -1},
        {"MakeCurrent", [](EntryList& l) { l.setCurrent(0); }, kABCD, 2, {"a", "b", "c", "d"}, 0},
    });
}

// An index equal to the count is out of range here. insert is the exception, where the count means
// append, so the first index it refuses is 5.
TEST(EntryList, IndexOutsideTheListRaisesTheBoundsError) {
    EntryList list = cycleOf({"a", "b", "c", "d"}, 1);
    EXPECT_EQ(thrownMessage([&] { (void)list.text(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(thrownMessage([&] { (void)list.text(4); }), "List index out of bounds (4)");
    EXPECT_EQ(thrownMessage([&] { (void)list.isSelected(7); }), "List index out of bounds (7)");
    EXPECT_EQ(thrownMessage([&] { list.replace(4, "x"); }), "List index out of bounds (4)");
    EXPECT_EQ(thrownMessage([&] { list.remove(-2); }), "List index out of bounds (-2)");
    EXPECT_EQ(thrownMessage([&] { list.move(0, 4); }), "List index out of bounds (4)");
    EXPECT_EQ(thrownMessage([&] { list.move(5, 0); }), "List index out of bounds (5)");
    EXPECT_EQ(thrownMessage([&] { list.insert(5, "x"); }), "List index out of bounds (5)");
    EXPECT_EQ(thrownMessage([&] { list.setCurrent(4); }), "List index out of bounds (4)");
    // On a single-selection list -1 is out of bounds too.
    EXPECT_EQ(thrownMessage([&] { list.setCurrent(-1); }), "List index out of bounds (-1)");
    // Nothing changed on the way.
    EXPECT_EQ(list.entries(), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(list.currentIndex(), 1);

    EntryList empty;
    EXPECT_EQ(thrownMessage([&] { (void)empty.text(0); }), "List index out of bounds (0)");
    EXPECT_EQ(thrownMessage([&] { empty.setCurrent(0); }), "List index out of bounds (0)");
}

// A multi-selection list takes -1 as "select nothing" and clears the selected flags, where a
// single-selection list threw.
TEST(EntryList, MinusOneOnAMultiSelectionListSelectsNothing) {
    EntryList list(ListStyle{true, true});
    list.appendBatch({"a", "b"});
    EXPECT_NO_THROW(list.setCurrent(-1));
    EXPECT_FALSE(list.isSelected(0));
    EXPECT_FALSE(list.isSelected(1));
    EXPECT_EQ(thrownMessage([&] { list.setCurrent(2); }), "List index out of bounds (2)");
}

// With single selection, selecting an entry makes it current, and deselecting the current entry
// leaves none current.
TEST(EntryList, SingleSelectionSelectsTheCurrentEntryOnly) {
    EntryList list = cycleOf({"a", "b", "c"}, 1);
    EXPECT_FALSE(list.isSelected(0));
    EXPECT_TRUE(list.isSelected(1));
    list.setSelected(2, true);
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_FALSE(list.isSelected(1));
    list.setSelected(2, false);
    EXPECT_EQ(list.currentIndex(), -1);
}

// The flags move with their entries through insert, remove and move; setCurrent(3) also selects
// row 3. After clear, an appended entry starts unselected.
TEST(EntryList, MultiSelectionFollowsItsEntries) {
    EntryList list(ListStyle{false, true});
    list.appendBatch({"a", "b", "c", "d"});
    list.setSelected(1, true);
    list.setCurrent(3);
    EXPECT_TRUE(list.isSelected(1));
    EXPECT_TRUE(list.isSelected(3));
    list.insert(0, "x"); // a b c d -> x a b c d
    EXPECT_TRUE(list.isSelected(2));
    EXPECT_TRUE(list.isSelected(4));
    EXPECT_FALSE(list.isSelected(0));
    list.remove(1); // x b c d
    EXPECT_TRUE(list.isSelected(1));
    EXPECT_TRUE(list.isSelected(3));
    list.move(3, 0); // d x b c
    EXPECT_TRUE(list.isSelected(0));
    EXPECT_TRUE(list.isSelected(2));
    EXPECT_FALSE(list.isSelected(1));
    EXPECT_EQ(list.currentIndex(), 0);
    list.setSelected(2, false);
    EXPECT_FALSE(list.isSelected(2));
    list.clear();
    list.append("y");
    EXPECT_FALSE(list.isSelected(0));
    EXPECT_EQ(list.currentIndex(), -1);
}

// Changing the current entry or the selection leaves the version alone, and replace raises it.
TEST(EntryList, VersionCountsChangesOfTheEntriesOnly) {
    EntryList list = cycleOf({"a", "b"}, -1);
    auto version = list.version();
    list.setCurrent(1);
    list.setSelected(0, true);
    EXPECT_EQ(list.version(), version);
    list.replace(0, "x");
    EXPECT_GT(list.version(), version);
}

// --- The capacity bound: "Unable to insert a line" ---

TEST(EntryList, AFullListRefusesAnotherLineAndKeepsWhatItHas) {
    // A full list refuses both append and insert, and its entries and current stay as they were.
    EntryList list = cycleOf({"a", "b"}, 0);
    list.setCapacity(2);
    EXPECT_EQ(thrownMessage([&] { list.append("c"); }), "Unable to insert a line");
    EXPECT_EQ(thrownMessage([&] { list.insert(0, "c"); }), "Unable to insert a line");
    EXPECT_EQ(list.entries(), (Lines{"a", "b"}));
    EXPECT_EQ(list.currentIndex(), 0);
}

// One entry plus capacity 3 lets b and c in; d fails, and e is never tried.
TEST(EntryList, ABatchBeyondTheCapacityAddsWhatFitsThenFails) {
    EntryList list = cycleOf({"a"}, 0);
    list.setCapacity(3);
    EXPECT_EQ(thrownMessage([&] {
                  list.appendBatch({"b", "c", "d", "e"});
              }),
              "Unable to insert a line");
    EXPECT_EQ(list.entries(), (Lines{"a", "b", "c"}));
    EXPECT_EQ(list.currentIndex(), 0);

    EntryList other = cycleOf({"x", "y"}, -1);
    other.setCapacity(3);
    // appendAll is bounded the same way, so only "a" from the other list fits.
    EXPECT_EQ(thrownMessage([&] { other.appendAll(list); }), "Unable to insert a line");
    EXPECT_EQ(other.entries(), (Lines{"x", "y", "a"}));
}

TEST(EntryList, ASortedListRefusesBeyondItsCapacityToo) {
    EntryList list(ListStyle{true, true});
    list.setCapacity(2);
    list.append("b");
    EXPECT_EQ(thrownMessage([&] { list.appendBatch({"c", "a", "d"}); }), "Unable to insert a line");
    // What fits is the first of the batch, in the order given, placed in order.
    EXPECT_EQ(list.entries(), (Lines{"b", "c"}));
    EXPECT_EQ(thrownMessage([&] { list.append("a"); }), "Unable to insert a line");
    EXPECT_EQ(list.entries(), (Lines{"b", "c"}));
}

// --- Sorted lists ---

TEST(EntryList, ASortedListPlacesEachEntryWithoutRegardToCase) {
    EntryList list(ListStyle{true, true});
    // These are appended one at a time, and each goes to its sorted place.
    for (const char* name : {"b", "C", "a", "B", "_x", "10", "A"})
        list.append(name);
    // Ties by bytes put the upper case first; '_' and digits come before letters in C order.
    EXPECT_EQ(list.entries(), (Lines{"10", "_x", "A", "a", "B", "b", "C"}));
}

TEST(EntryList, ASortedListInsertsAtItsSortedPlaceWhateverTheIndex) {
    // Sorted but single-selection; insert ignores the index it is given and uses the sorted place.
    EntryList list(ListStyle{true, false});
    list.appendBatch({"a", "c"});
    list.insert(0, "d");
    list.insert(3, "b");
    EXPECT_EQ(list.entries(), (Lines{"a", "b", "c", "d"}));
}

TEST(EntryList, DuplicatesStandSideBySide) {
    EntryList list(ListStyle{true, true});
    list.appendBatch({"m", "a", "z"});
    list.append("m");
    list.appendBatch({"a", "m"});
    EXPECT_EQ(list.entries(), (Lines{"a", "a", "m", "m", "m", "z"}));
}

// The batch merge keeps h current (now row 4) and keeps p selected, with the current row selected
// as well, so rows 4 and 5 are selected. Appending "c" shifts both down one.
TEST(EntryList, TheCurrentEntryAndTheSelectionFollowAMerge) {
    EntryList list(ListStyle{true, true});
    list.appendBatch({"d", "h", "p"});
    list.setSelected(2, true); // p
    list.setCurrent(1);        // h
    list.appendBatch({"a", "z", "e", "b"});
    EXPECT_EQ(list.entries(), (Lines{"a", "b", "d", "e", "h", "p", "z"}));
    EXPECT_EQ(list.currentIndex(), 4);
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.isSelected(i), i == 4 || i == 5) << i;
    list.append("c");
    EXPECT_EQ(list.currentIndex(), 5);
    EXPECT_TRUE(list.isSelected(6));
}

TEST(EntryList, AnInjectedCollationOrdersTheList) {
    // Longer names first; the key decides, ties by bytes.
    Collation byLength(
        [](std::string_view name) { return std::string(1, char(100 - name.size())); });
    // The collation is the list's second argument. Its key is one character, 100 minus the length,
    // so longer names get smaller keys; "aa" and "bb" tie on the key and fall back to bytes.
    EntryList list(ListStyle{true, false}, byLength);
    list.appendBatch({"bb", "a", "ccc", "aa"});
    list.append("dddd");
    EXPECT_EQ(list.entries(), (Lines{"dddd", "ccc", "aa", "bb", "a"}));
}

// The batch merge gives the same list as sorting everything at once, however the names are cut
// into batches, and duplicates keep their order of arrival.
TEST(EntryList, MergingInBatchesEqualsOneSort) {
    // The fixed seed makes the 50 rounds repeat the same way. Each round has 1 to 200 names of 1
    // to 3 characters, taken from the six letters of alphabet, since the distribution stops before
    // the terminating null.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> letter(0, 5);
    const char alphabet[] = "aAbB_c";
    for (int round = 0; round < 50; ++round) {
        Lines names(1 + random() % 200);
        for (auto& name : names) {
            int length = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < length; ++i)
                name.push_back(alphabet[letter(random)]);
        }
        EntryList list(ListStyle{true, true});
        std::size_t done = 0;
        while (done < names.size()) {
            // Batches hold 1 to 40 names, and a batch of one sometimes goes through append
            // instead, so both paths are mixed.
            std::size_t batch = std::min<std::size_t>(names.size() - done, 1 + random() % 40);
            if (batch == 1 && random() % 2)
                list.append(names[done]);
            else
                list.appendBatch(Lines(names.begin() + static_cast<std::ptrdiff_t>(done),
                                       names.begin() + static_cast<std::ptrdiff_t>(done + batch)));
            done += batch;
        }
        Lines expected = names;
        // stable_sort keeps equal names in the order they arrived, which is what the merge must do
        // with duplicates. The comparison is by lower-case key and then by bytes.
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            return Collation::less(fs::lowerAscii(a), a, fs::lowerAscii(b), b);
        });
        ASSERT_EQ(list.entries(), expected) << "round " << round;
    }
}

// --- What a view is told ---

// Replays the notifications on a copy of the rows, as a view does; the copy must equal the list.
class ShadowView : public ListObserver {
public:
    // The view copies the rows as they are now before it registers, so the notifications need only
    // describe the changes made after that.
    explicit ShadowView(EntryList& list) : list_(list) {
        rows = list.entries();
        list.setObserver(this);
    }
    // The view unregisters so that the list is not left holding a pointer to it.
    ~ShadowView() override { list_.setObserver(nullptr); }

    void rowsAboutToBeInserted(int first, int last) override {
        // The range is kept until rowsInserted, since only then does the list hold the new rows to
        // copy.
        first_ = first;
        last_ = last;
    }
    void rowsInserted() override {
        ++inserts;
        rows.insert(rows.begin() + first_, list_.entries().begin() + first_,
                    list_.entries().begin() + last_ + 1);
    }
    void rowsAboutToBeRemoved(int first, int last) override {
        // The rows are erased while the list still has them, so the indexes given match the copy.
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
    }
    void rowsRemoved() override {}
    void rowAboutToBeMoved(int from, int to) override {
        // from and to are taken as the row's index before and after the move, and the row is moved
        // in the copy before the list moves it.
        std::string row = rows[static_cast<std::size_t>(from)];
        rows.erase(rows.begin() + from);
        rows.insert(rows.begin() + to, row);
    }
    void rowMoved() override {}
    void aboutToReset() override {}
    // After a reset the copy is empty, so the rows that follow must come through insert
    // notifications.
    void wasReset() override { rows.clear(); }
    void rowChanged(int row) override { rows[static_cast<std::size_t>(row)] = list_.text(row); }
    void aboutToReorder() override {}
    // newRowOf[i] is the new row of old row i. With 3 rows and newRowOf {2,0,1}, old row 0 goes to
    // row 2.
    void reordered(const std::vector<int>& newRowOf) override {
        ++reorders;
        Lines moved(rows.size());
        for (std::size_t i = 0; i < newRowOf.size(); ++i)
            moved[static_cast<std::size_t>(newRowOf[i])] = rows[i];
        rows = std::move(moved);
    }
    void currentChanged(int row) override { current = row; }
    void selectionChanged(int, bool) override {}

    Lines rows;
    int inserts = 0;
    int reorders = 0;
    int current = -1;

private:
    EntryList& list_;
    int first_ = 0, last_ = -1;
};

TEST(EntryList, AViewFollowsEveryChange) {
    // Both unsorted and sorted lists are run through the same steps, so a sorted list's merges and
    // reorders are checked too.
    for (bool sorted : {false, true}) {
        EntryList list(ListStyle{sorted, sorted});
        ShadowView view(list);
        const std::vector<std::function<void()>> steps = {
            [&] {
                list.appendBatch({"k", "c", "x"});
            },
            [&] { list.append("a"); },
            [&] { list.insert(1, "m"); },
            [&] {
                list.appendBatch({"b", "y", "l", "a"});
            },
            [&] { list.replace(2, "q"); },
            [&] { list.remove(0); },
            [&] { list.move(0, 3); },
            [&] { list.move(4, 1); },
            [&] { list.setCurrent(2); },
            [&] { list.removeCurrent(); },
            [&] { list.appendAll(list); },
            [&] { list.clear(); },
            [&] {
                list.appendBatch({"z", "a"});
            },
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i]();
            // The copy is checked after every step, so a failure names the first step that went
            // wrong.
            ASSERT_EQ(view.rows, list.entries())
                << (sorted ? "sorted" : "unsorted") << " step " << i;
        }
    }
}

TEST(EntryList, ABatchIsOneInsertAndAtMostOneReorder) {
    EntryList list(ListStyle{true, true});
    list.appendBatch({"d", "h", "p"});
    ShadowView view(list);
    // Five unsorted names into a sorted list are inserted once and then reordered once.
    list.appendBatch({"a", "z", "e", "b", "q"});
    EXPECT_EQ(view.inserts, 1);
    EXPECT_EQ(view.reorders, 1);
    // "zz" and "zzz" sort after "z", the last entry, so appending them in place is already sorted
    // and no reorder is sent.
    list.appendBatch({"zz", "zzz"}); // all after the last: no reorder needed
    EXPECT_EQ(view.inserts, 2);
    EXPECT_EQ(view.reorders, 1);
    EXPECT_EQ(view.rows, list.entries());
}

} // namespace
} // namespace rotaplan
