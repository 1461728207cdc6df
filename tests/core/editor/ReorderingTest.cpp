/*
 * Tests the reordering edits on EntryLists built by cycleOf from entries and an optional current
 * row. Shuffle must keep the same entries, make the first current, empty the scratch list and
 * change the version twice; a chi-square check over all orders of four entries tests that the
 * orders are even. moveUp and moveDown swap the current entry with a neighbour. DragSource
 * remembers the last press over an entry, and a release moves that entry to the release row unless
 * the list changed in between. Every release ends the pending drag.
 */
#include "core/editor/Reordering.h"
#include "core/editor/EntryList.h"
#include "core/editor/RandomSource.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace rotaplan {
namespace {

using testing::cycleOf;
using testing::expectListEdits;
using testing::Lines;

TEST(ShuffleTest, KeepsEveryEntryMakesTheFirstCurrentAndEmptiesTheScratchList) {
    struct Case {
        Lines entries;
        int current;
    };
    const Case cases[] = {
        {{}, -1}, {{"only"}, -1}, {{"A", "A", "B"}, 2}, {{"a", "b", "c", "d"}, 1}};
    RandomSource random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.size());
        EntryList cycle = cycleOf(c.entries, c.current);
        EntryList scratch;
        // version counts changes to the list, so the difference after shuffling reveals how many
        // edits it made.
        const auto version = cycle.version();

        shuffle(cycle, scratch, random);

        Lines sorted = cycle.entries();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.entries);
        // The first row becomes current even when none was before, as in the "only" case with -1.
        EXPECT_EQ(cycle.currentIndex(), c.entries.empty() ? -1 : 0);
        EXPECT_EQ(scratch.count(), 0);
        // Emptied once and refilled once, not entry by entry.
        EXPECT_EQ(cycle.version(), version + (c.entries.empty() ? 0 : 2));
    }
}

TEST(ShuffleTest, GivesEveryOrderOfFourEntriesEquallyOften) {
    // 24000 runs spread over the 24 orders give 1000 expected per order.
    constexpr int kRuns = 24000;
    const Lines entries = {"a", "b", "c", "d"};
    RandomSource random(20240601);
    EntryList scratch;
    std::map<Lines, int> seen;
    for (int run = 0; run < kRuns; ++run) {
        EntryList cycle = cycleOf(entries);
        shuffle(cycle, scratch, random);
        ++seen[cycle.entries()];
    }

    // Each of the 4! = 24 orders must appear at least once.
    ASSERT_EQ(seen.size(), 24u);
    const double expected = kRuns / 24.0;
    double chiSquare = 0;
    // Sums (count − 1000)² / 1000 over the orders.
    for (const auto& [order, count] : seen)
        chiSquare += (count - expected) * (count - expected) / expected;
    // 23 degrees of freedom: exceeded by chance once in a thousand; the seed makes it repeatable.
    EXPECT_LT(chiSquare, 49.73);
}

const Lines kFive = {"A", "B", "C", "D", "E"};

TEST(MoveUpDownTest, SwapsTheCurrentEntryWithItsNeighbourAndKeepsItCurrent) {
    // "up from 3" swaps C and D and the current row follows to 2. At the edges, with no current
    // row or on an empty list, nothing changes. Between equal texts the current row still moves.
    expectListEdits({
        {"up from 3", moveUp, kFive, 3, {"A", "B", "D", "C", "E"}, 2},
        {"up from the last", moveUp, kFive, 4, {"A", "B", "C", "E", "D"}, 3},
        {"up from the first", moveUp, kFive, 0, kFive, 0},
        {"up with none current", moveUp, kFive, -1, kFive, -1},
        {"up on an empty list", moveUp, {}, -1, {}, -1},
        {"up between equal texts", moveUp, {"A", "A"}, 1, {"A", "A"}, 0},
        {"down from 1", moveDown, {"A", "B", "C", "D"}, 1, {"A", "C", "B", "D"}, 2},
        {"down from the first", moveDown, kFive, 0, {"B", "A", "C", "D", "E"}, 1},
        {"down from the last", moveDown, kFive, 4, kFive, 4},
        {"down with none current", moveDown, kFive, -1, kFive, -1},
        {"down on an empty list", moveDown, {}, -1, {}, -1},
        {"down between equal texts", moveDown, {"A", "A"}, 0, {"A", "A"}, 1},
    });
}

const Lines kSix = {"A", "B", "C", "D", "E", "F"};

struct DragCase {
    const char* name;
    Lines before;
    int pressRow;
    int releaseRow;
    Lines after;
    int currentAfter;
};

// "downwards" takes B from row 1 and puts it at row 4, giving A C D E B F with row 4 current. In
// the cases where nothing moves, the current row stays at the 3 set by cycleOf. "between
// duplicates" shows that the current row follows the moved position, not a text.
const DragCase kDragCases[] = {
    {"downwards", kSix, 1, 4, {"A", "C", "D", "E", "B", "F"}, 4},
    {"upwards", kSix, 4, 1, {"A", "E", "B", "C", "D", "F"}, 1},
    {"last onto first", kSix, 5, 0, {"F", "A", "B", "C", "D", "E"}, 0},
    {"first onto last", kSix, 0, 5, {"B", "C", "D", "E", "F", "A"}, 5},
    {"between duplicates", {"A", "B", "A", "C"}, 0, 2, {"B", "A", "A", "C"}, 2},
    {"onto the pressed row", kSix, 2, 2, kSix, 3},
    {"onto no entry", kSix, 2, -1, kSix, 3},
    {"below the last entry", kSix, 2, 6, kSix, 3},
    {"from no entry", kSix, -1, 1, kSix, 3},
};

// A release with no press before it: nothing moves.
void expectNoDragPending(DragSource& drag, EntryList& cycle) {
    const Lines before = cycle.entries();
    drag.release(cycle, 0);
    EXPECT_EQ(cycle.entries(), before);
}

TEST(DragToRowTest, MovesThePressedEntryToTheReleaseRow) {
    for (const DragCase& c : kDragCases) {
        SCOPED_TRACE(c.name);
        // Row 3 is made current first, so the cases that move nothing can show the current row
        // untouched.
        EntryList cycle = cycleOf(c.before, 3);
        DragSource drag;

        drag.press(cycle, c.pressRow);
        drag.release(cycle, c.releaseRow);

        EXPECT_EQ(cycle.entries(), c.after);
        EXPECT_EQ(cycle.currentIndex(), c.currentAfter);
        // The release, successful or not, leaves no press pending.
        expectNoDragPending(drag, cycle);
    }
}

TEST(DragToRowTest, FollowsThePressReleaseStateMachine) {
    EntryList cycle = cycleOf(kSix);
    DragSource drag;
    drag.release(cycle, 2);
    EXPECT_EQ(cycle.entries(), kSix);

    // The last press over an entry is the one that counts.
    drag.press(cycle, 1);
    drag.press(cycle, 4);
    // The press on -1 leaves the pending press at row 4, so the release below moves E from 4 to 0.
    drag.press(cycle, -1);

    // The click itself makes an entry current: that is no change of content.
    cycle.setCurrent(4);
    drag.release(cycle, 0);
    EXPECT_EQ(cycle.entries(), (Lines{"E", "A", "B", "C", "D", "F"}));
    EXPECT_EQ(cycle.currentIndex(), 0);

    // A second release with no new press moves nothing.
    drag.release(cycle, 3);
    EXPECT_EQ(cycle.entries(), (Lines{"E", "A", "B", "C", "D", "F"}));
}

TEST(DragToRowTest, ADragWhoseListChangedAfterThePressMovesNothing) {
    // Each edit to the content after the press cancels the drag. "reload" restores the same texts
    // and still counts as a change.
    const std::pair<const char*, void (*)(EntryList&)> changes[] = {
        {"append", [](EntryList& l) { l.append("G"); }},
        {"remove", [](EntryList& l) { l.remove(0); }},
        {"replace", [](EntryList& l) { l.replace(1, "X"); }},
        {"move", [](EntryList& l) { l.move(0, 2); }},
        {"reload",
         [](EntryList& l) {
             l.clear();
             l.appendBatch(kSix);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        EntryList cycle = cycleOf(kSix, 0);
        DragSource drag;
        drag.press(cycle, 1);
        change(cycle);
        const Lines changed = cycle.entries();
        const int current = cycle.currentIndex();

        drag.release(cycle, 3);

        EXPECT_EQ(cycle.entries(), changed);
        EXPECT_EQ(cycle.currentIndex(), current);
        // The refused release also clears the pending press.
        expectNoDragPending(drag, cycle);
    }
}

} // namespace
} // namespace rotaplan
