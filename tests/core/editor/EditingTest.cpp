/*
 * Tests the editing steps that copy maps from a sorted, multi-selection list of maps into a cycle
 * list, and the steps that remove cycle entries. The fixture fills maps in one batch, which leaves
 * them in the order Arena, Bridge, canyon, dust, echo, so every expected list below follows that
 * order. The adds leave the maps' selection alone. A cycle keeps its current entry through an add,
 * and an add that finds nothing changes neither the entries nor the version.
 */
#include "core/editor/Editing.h"
#include "core/editor/EntryList.h"
#include "core/editor/RandomSource.h"
#include "core/rotation/CycleFile.h"
#include "core/rotation/RotationReading.h"
#include "fs/AccessError.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace rotaplan {
namespace {

using testing::cycleOf;
using testing::expectListEdits;
using testing::Lines;

class EditingTest : public ::testing::Test {
protected:
    EditingTest() { maps.appendBatch({"dust", "Arena", "canyon", "Bridge", "echo"}); }

    // Gathers the texts of the selected maps so that a test can show the adds did not change the
    // selection.
    Lines selectedMaps() const {
        Lines selected;
        for (int i = 0; i < maps.count(); ++i) {
            if (maps.isSelected(i))
                selected.push_back(maps.text(i));
        }
        return selected;
    }

    // The first flag of ListStyle makes the list sorted and the second allows many selected
    // entries, as the EntryList tests show.
    EntryList maps{ListStyle{true, true}};
};

// The maps are selected in the order echo, Arena, canyon, but they are added in the list's order:
// Arena, canyon, echo.
TEST_F(EditingTest, AddSelectedAppendsTheSelectionInTheMapsOrderEveryTime) {
    maps.setSelected(4, true);
    maps.setSelected(0, true);
    maps.setSelected(2, true);
    EntryList cycle = cycleOf({"x", "Arena", "y"}, 2);

    addSelected(maps, cycle);
    // The second call appends the same three again; an add does not skip maps that the cycle
    // already holds.
    addSelected(maps, cycle);

    EXPECT_EQ(cycle.entries(),
              (Lines{"x", "Arena", "y", "Arena", "canyon", "echo", "Arena", "canyon", "echo"}));
    EXPECT_EQ(cycle.currentIndex(), 2);
    EXPECT_EQ(selectedMaps(), (Lines{"Arena", "canyon", "echo"}));
}

TEST_F(EditingTest, AddAllAppendsEveryMapAsOneBatch) {
    maps.setSelected(1, true);
    EntryList cycle = cycleOf({"canyon"});
    // One addAll raises the version by exactly 1, so all five maps go in as a single change.
    const auto version = cycle.version();

    addAll(maps, cycle);

    EXPECT_EQ(cycle.entries(), (Lines{"canyon", "Arena", "Bridge", "canyon", "dust", "echo"}));
    EXPECT_EQ(cycle.version(), version + 1);
    EXPECT_EQ(cycle.currentIndex(), -1);
    EXPECT_EQ(selectedMaps(), (Lines{"Bridge"}));
}

TEST_F(EditingTest, AddsFromNoMapsOrNoSelectionChangeNothing) {
    const EntryList noMaps{ListStyle{true, true}};
    // addRandom is wrapped so that all three adds share one signature; its generator is made fresh
    // for each call.
    const std::function<void(const EntryList&, EntryList&)> adds[] = {
        addSelected, addAll, [](const EntryList& from, EntryList& to) {
            RandomSource random(1);
            addRandom(from, to, random);
        }};
    for (const auto& add : adds) {
        EntryList cycle = cycleOf({"a", "b"}, 1);
        const auto version = cycle.version();
        add(noMaps, cycle);
        EXPECT_EQ(cycle.version(), version);
        EXPECT_EQ(cycle.entries(), (Lines{"a", "b"}));
        EXPECT_EQ(cycle.currentIndex(), 1);
    }
    // Maps with no selection add nothing, even to an empty cycle.
    EntryList cycle;
    addSelected(maps, cycle);
    EXPECT_EQ(cycle.count(), 0);
}

TEST_F(EditingTest, AddRandomAppendsTheDrawnMapAndLeavesTheGeneratorAloneWhenEmpty) {
    // twin has the same seed, so its draws replay the draws random made, as long as the empty add
    // in between drew nothing.
    RandomSource random(42), twin(42);
    EntryList cycle = cycleOf({"a"}, 0);

    addRandom(maps, cycle, random);
    addRandom(EntryList{ListStyle{true, true}}, cycle, random);
    addRandom(maps, cycle, random);

    // draw(5) is asked for with the count of maps, and the result picks an index into them.
    const std::string first = maps.text(static_cast<int>(twin.draw(5)));
    const std::string second = maps.text(static_cast<int>(twin.draw(5)));
    EXPECT_EQ(cycle.entries(), (Lines{"a", first, second}));
    EXPECT_EQ(cycle.currentIndex(), 0);

    // A list with one map gives that map every time.
    EntryList single{ListStyle{true, true}};
    single.append("only");
    for (int i = 0; i < 3; ++i)
        addRandom(single, cycle, random);
    EXPECT_EQ(Lines(cycle.entries().end() - 3, cycle.entries().end()),
              (Lines{"only", "only", "only"}));
}

// The server reads a map after a comment on the same line as that map's rule text; the window
// adds a map as a line of its own, which no comment above it reaches.
TEST_F(EditingTest, AMapAddedAfterACommentLineIsOneTheServerPlays) {
    maps.setSelected(0, true);
    // The texts are a CRLF line followed by a comment, LF lines ending in a newline, and a comment
    // alone. In each case the added maps must read back as maps with no rules.
    for (const std::string& cycleText :
         {std::string("Arena\r\n// end of the evening"), std::string("Arena\n// end\n"),
          std::string("// only a comment")}) {
        SCOPED_TRACE(cycleText);
        EntryList cycle;
        cycle.appendBatch(splitCycleText(cycleText));

        addSelected(maps, cycle);
        addAll(maps, cycle);

        const std::string saved = joinCycleText(cycle.entries());
        const RotationReading reading = readRotation(saved);
        std::vector<std::string_view> read;
        for (const RotationEntry& entry : reading.entries) {
            EXPECT_FALSE(entry.hasRules()) << entry.map.text;
            read.push_back(entry.map.text);
        }
        const Lines added = {"Arena", "Arena", "Bridge", "canyon", "dust", "echo"};
        // The last six entries the server reads are the Arena from addSelected followed by the
        // five maps from addAll.
        EXPECT_EQ(Lines(read.end() - static_cast<std::ptrdiff_t>(added.size()), read.end()), added);
    }
}

TEST_F(EditingTest, AddAllIntoAFullListKeepsWhatFitted) {
    EntryList cycle = cycleOf({"a"});
    // With room for three entries and one used, only Arena and Bridge fit; the error comes after
    // them, and they stay.
    cycle.setCapacity(3);

    try {
        addAll(maps, cycle);
        ADD_FAILURE() << "the list took more than it can";
    } catch (const AccessError& error) {
        EXPECT_STREQ(error.what(), kUnableToInsertLine);
    }
    EXPECT_EQ(cycle.entries(), (Lines{"a", "Arena", "Bridge"}));
}

const Lines kSix = {"a", "b", "c", "d", "e", "f"};
const Lines kFive = {"a", "b", "c", "d", "e"};

TEST(RemovingTest, LeavesTheRightEntriesAndCurrentEntry) {
    // Each row gives a name, the edit, the entries and current index before, and the entries and
    // current index expected after. removeCurrent leaves entry 0 current when any are left, even
    // when none was current before. removeCurrentSelectingNext keeps the same row current, or the
    // new last row. Duplicates are removed by position, not by text.
    expectListEdits({
        {"remove: 3 of 6", removeCurrent, kSix, 3, {"a", "b", "c", "e", "f"}, 0},
        {"remove: the first", removeCurrent, kFive, 0, {"b", "c", "d", "e"}, 0},
        {"remove: none current", removeCurrent, kFive, -1, kFive, 0},
        {"remove: the only one", removeCurrent, {"a"}, 0, {}, -1},
        {"remove: empty", removeCurrent, {}, -1, {}, -1},
        {"remove: duplicates", removeCurrent, {"a", "b", "a"}, 2, {"a", "b"}, 0},
        {"remove all", removeAll, kFive, 2, {}, -1},
        {"remove all: empty", removeAll, {}, -1, {}, -1},
        {"double-click: 2 of 5", removeCurrentSelectingNext, kFive, 2, {"a", "b", "d", "e"}, 2},
        {"double-click: the last", removeCurrentSelectingNext, kFive, 4, {"a", "b", "c", "d"}, 3},
        {"double-click: the first", removeCurrentSelectingNext, kFive, 0, {"b", "c", "d", "e"}, 0},
        {"double-click: the only one", removeCurrentSelectingNext, {"a"}, 0, {}, -1},
        {"double-click: empty", removeCurrentSelectingNext, {}, -1, {}, -1},
        {"double-click: none current", removeCurrentSelectingNext, kFive, -1, kFive, -1},
        {"double-click: duplicates", removeCurrentSelectingNext, {"a", "a", "a"}, 1, {"a", "a"}, 1},
    });
}

} // namespace
} // namespace rotaplan
