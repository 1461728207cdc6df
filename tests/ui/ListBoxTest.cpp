/*
 * Checks the ListBox view against the EntryList it shows. Each test fills a list and puts a view
 * on it in a fixed 185 by 321 box inside a shown window. It then drives the view with simulated
 * clicks, keys and scroll-bar moves, and compares the rows the view selects with the entries the
 * list reports as selected or current. Changes made on the list side (appendBatch, setCurrent,
 * insert, move, remove, clear) are expected to show in the view at once, and input on the view to
 * land in the list. Row positions are worked out from 13-pixel rows, written as
 * ListBox::kRowHeight or as the literal.
 */
#include "ui/ListBox.h"
#include "core/editor/EntryList.h"
#include "fs/AccessError.h"
#include "tests/ui/MainWindowFixture.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace rotaplan::ui {
namespace {

using testing::clickRow;
using testing::rowCentre;
using testing::selectedRows;

// Builds count distinct names map_100, map_101 and so on. Starting at 100 keeps every number three
// digits wide for counts up to 900, so text order matches numeric order in the sorted maps list.
std::vector<std::string> names(int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i)
        result.push_back("map_" + std::to_string(100 + i));
    return result;
}

// Reads the selection from the list itself rather than the view, row by row, so rows come out
// ascending and can be compared with selectedRows of the view.
QList<int> coreSelection(const EntryList& list) {
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row) {
        if (list.isSelected(row))
            rows << row;
    }
    return rows;
}

// window is declared after the lists, so it and the ListBox parented to it are destroyed before
// either list.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override { window.resize(300, 400); }

    // Parents the view to window, which owns it, and waits until the window is exposed so that
    // geometry, scroll bars and grabs reflect a real layout.
    ListBox& show(EntryList& list, QAbstractItemView::SelectionMode mode) {
        box = new ListBox(list, mode, &window);
        box->setGeometry(8, 16, 185, 321);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return *box;
    }

    // The lists outlive the views that show them.
    EntryList maps{ListStyle{.sorted = true, .multiSelect = true}};
    EntryList cycle;
    QWidget window;
    ListBox* box = nullptr;
};

// 40 rows of 13 pixels, 520 in all, overflow the 321-pixel box, so the scroll bar shows. After
// clear it must hide again, and the short wait lets queued events run before that check.
TEST_F(ListBoxTest, RowsAre13PixelsInASunkenFrame) {
    cycle.appendBatch(names(40));
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.visualRect(view.model()->index(0, 0)).height(), 13);
    EXPECT_EQ(rowCentre(view, 1).y() - rowCentre(view, 0).y(), 13);
    EXPECT_EQ(view.frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(view.size(), QSize(185, 321));
    cycle.clear();
    QTest::qWait(10);
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
}

// Click 2 gives {2}; shift-click 5 extends from the anchor to {2..5}; ctrl-click 3 toggles 3 off;
// ctrl-click 8 adds it; a plain click on 7 replaces the whole selection.
TEST_F(ListBoxTest, AMultiSelectionListTakesClicksShiftClicksAndCtrlClicks) {
    maps.appendBatch(names(10));
    ListBox& view = show(maps, QAbstractItemView::ExtendedSelection);

    clickRow(view, 2);
    EXPECT_EQ(coreSelection(maps), (QList<int>{2}));
    clickRow(view, 5, Qt::ShiftModifier);
    EXPECT_EQ(coreSelection(maps), (QList<int>{2, 3, 4, 5}));
    clickRow(view, 3, Qt::ControlModifier);
    EXPECT_EQ(coreSelection(maps), (QList<int>{2, 4, 5}));
    clickRow(view, 8, Qt::ControlModifier);
    EXPECT_EQ(coreSelection(maps), (QList<int>{2, 4, 5, 8}));
    clickRow(view, 7);
    EXPECT_EQ(coreSelection(maps), (QList<int>{7}));
    EXPECT_EQ(selectedRows(view), coreSelection(maps));
}

TEST_F(ListBoxTest, AMultiSelectionListShowsTheSelectionTheListMakes) {
    // The view is built on the empty list before it is filled, so its rows can only arrive through
    // the list's change notifications.
    ListBox& view = show(maps, QAbstractItemView::ExtendedSelection);
    maps.appendBatch(names(10));
    clickRow(view, 4);
    // A rescan: emptied, filled, first entry selected.
    maps.clear();
    EXPECT_TRUE(selectedRows(view).isEmpty());
    // maps is sorted, so c, a, b are held as a, b, c before row 0 is made current.
    maps.appendBatch({"c", "a", "b"});
    maps.setCurrent(0);
    EXPECT_EQ(selectedRows(view), (QList<int>{0}));
    EXPECT_EQ(coreSelection(maps), (QList<int>{0}));
    // Names merged in later keep the selection on its entry.
    maps.appendBatch({"0", "1"});
    // Sorted, 0 and 1 go before a, pushing the selected entry from row 0 to row 2.
    EXPECT_EQ(selectedRows(view), (QList<int>{2}));
    EXPECT_EQ(coreSelection(maps), (QList<int>{2}));
}

TEST_F(ListBoxTest, ASingleSelectionListShowsTheCurrentEntryBothWays) {
    cycle.appendBatch(names(6));
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);

    clickRow(view, 2);
    EXPECT_EQ(cycle.currentIndex(), 2);
    cycle.setCurrent(4);
    EXPECT_EQ(selectedRows(view), (QList<int>{4}));
    // The current entry follows its row when rows come and go before it.
    cycle.insert(0, "new");
    EXPECT_EQ(cycle.currentIndex(), 5);
    EXPECT_EQ(selectedRows(view), (QList<int>{5}));
    // Moving row 5 to row 1 carries the current entry with it.
    cycle.move(5, 1);
    EXPECT_EQ(selectedRows(view), (QList<int>{1}));
    // Removing it leaves none current: the view's neighbour does not become current.
    cycle.remove(1);
    EXPECT_EQ(cycle.currentIndex(), -1);
    EXPECT_TRUE(selectedRows(view).isEmpty());
    // With nothing current, Down must still leave list and view agreeing: value(0, -1) turns an
    // empty view selection into -1 to match currentIndex.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(cycle.currentIndex(), selectedRows(view).value(0, -1));
}

// A handler that fails in the middle of one sync must not leave the box deaf to the next.
TEST_F(ListBoxTest, KeepsFollowingItsListAfterASyncThatThrew) {
    cycle.appendBatch(names(6));
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    bool failOnce = true;
    // Throws on the first selectionChanged only; std::exchange reads the flag and clears it in one
    // step, so every later sync runs untouched.
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view, [&] {
        if (std::exchange(failOnce, false))
            throw AccessError("failed while the view followed its list");
    });
    // The exception is expected to pass out of setCurrent through the view's handler.
    EXPECT_THROW(cycle.setCurrent(2), AccessError);

    // The next sync in each direction, list to view and click to list, must still work.
    cycle.setCurrent(4);
    EXPECT_EQ(selectedRows(view), (QList<int>{4}));
    clickRow(view, 1);
    EXPECT_EQ(cycle.currentIndex(), 1);
}

TEST_F(ListBoxTest, TheCurrentEntryIsScrolledIntoView) {
    // 500 rows of 13 pixels reach far past the 321-pixel box, so row 400 starts out of sight and
    // setCurrent must scroll to it.
    cycle.appendBatch(names(500));
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    cycle.setCurrent(400);
    EXPECT_TRUE(view.viewport()->rect().contains(rowCentre(view, 400)));
}

TEST_F(ListBoxTest, TheEntryAtAPointIsNoneOutsideTheViewportOrBelowTheLastRow) {
    cycle.appendBatch(names(100));
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    // Making row 50 current scrolls the view, so the top visible row is past 0 and entryAt must
    // add the scroll offset.
    cycle.setCurrent(50);
    const int top = view.indexAt({5, 1}).row();
    ASSERT_GT(top, 0);
    const QRect viewport = view.viewport()->rect();
    EXPECT_EQ(view.entryAt({5, 1}), top);
    // y 13 is the first pixel of the second visible row.
    EXPECT_EQ(view.entryAt({5, 13}), top + 1);
    // Rows scrolled out of sight are not under a point outside the viewport.
    EXPECT_EQ(view.entryAt({5, -3}), -1);
    EXPECT_EQ(view.entryAt({viewport.width() + 2, 5}), -1);
    EXPECT_EQ(view.entryAt({5, viewport.height() + 2}), -1);

    cycle.clear();
    cycle.appendBatch({"a", "b"});
    // With two rows, y 20 falls in row 1 (pixels 13 to 25) and y 40 lies below the last row, so it
    // gives -1.
    EXPECT_EQ(view.entryAt({5, 20}), 1);
    EXPECT_EQ(view.entryAt({5, 40}), -1);
}

TEST_F(ListBoxTest, KeysMoveTheCurrentEntryByRowsAndPages) {
    cycle.appendBatch(names(100));
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    // Whole rows in the viewport less one: the distance PageDown and PageUp are expected to move.
    const int page = view.viewport()->height() / ListBox::kRowHeight - 1;
    clickRow(view, 0);
    // Each step starts where the last ended: 0, 1, 1 + page, page, 99, 99 - page, 0.
    const std::pair<Qt::Key, int> steps[] = {
        {Qt::Key_Down, 1}, {Qt::Key_PageDown, 1 + page}, {Qt::Key_Up, page},
        {Qt::Key_End, 99}, {Qt::Key_PageUp, 99 - page},  {Qt::Key_Home, 0}};
    for (auto [key, row] : steps) {
        QTest::keyClick(&view, key);
        EXPECT_EQ(cycle.currentIndex(), row) << "key " << key;
        EXPECT_EQ(selectedRows(view), QList<int>{row});
        EXPECT_TRUE(view.viewport()->rect().contains(rowCentre(view, row)));
    }
}

TEST_F(ListBoxTest, ShiftAndArrowsExtendAMultiSelection) {
    maps.appendBatch(names(10));
    ListBox& view = show(maps, QAbstractItemView::ExtendedSelection);
    clickRow(view, 2);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(coreSelection(maps), (QList<int>{2, 3, 4}));
    // A plain Down after the shift range collapses the selection to the new current row.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(coreSelection(maps), (QList<int>{5}));
}

TEST_F(ListBoxTest, ScrollsARowAtATime) {
    cycle.appendBatch(names(100));
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    const int visible = view.viewport()->height() / ListBox::kRowHeight;
    QScrollBar* bar = view.verticalScrollBar();
    // The scroll bar counts rows, not pixels: with 100 rows and visible rows on screen, the last
    // top row is 100 - visible and a page step is visible rows.
    EXPECT_EQ(bar->maximum(), 100 - visible);
    EXPECT_EQ(bar->pageStep(), visible);
    bar->setValue(10);
    EXPECT_EQ(view.entryAt({5, 1}), 10);
    // visible * 13 - 1 is the last pixel of the last whole row, so it maps to top + visible - 1.
    EXPECT_EQ(view.entryAt({5, visible * ListBox::kRowHeight - 1}), 10 + visible - 1);
    bar->setValue(bar->maximum());
    EXPECT_EQ(view.entryAt({5, visible * ListBox::kRowHeight - 1}), 99);
}

TEST_F(ListBoxTest, DrawsEachRowsTextAndTheSelectedRowHighlighted) {
    cycle.appendBatch({"dust_valley", "harbor_run", ""});
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    cycle.setCurrent(1);
    const QImage shot = view.viewport()->grab().toImage();
    const QColor highlight = view.palette().color(QPalette::Highlight);
    const QColor base = view.palette().color(QPalette::Base);
    const int right = shot.width() - 3;
    // Three pixels from the right edge lies past any text. y 13 + 6 is the middle of row 1, the
    // current one, and y 6 the middle of row 0.
    EXPECT_EQ(shot.pixelColor(right, 13 + 6), highlight);
    EXPECT_EQ(shot.pixelColor(right, 6), base);
    // A row counts as inked when any pixel in its first 60 columns has lightness under 100, that
    // is, dark text.
    auto inked = [&](int row) {
        for (int y = row * 13; y < row * 13 + 13; ++y) {
            for (int x = 0; x < 60; ++x) {
                if (shot.pixelColor(x, y).lightness() < 100)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(0));
    EXPECT_FALSE(inked(2)); // an empty entry
}

// A tab would jump to a tab stop far to the right: control characters take one character's room,
// as a space does, and the entry keeps them.
TEST_F(ListBoxTest, ControlCharactersAreDrawnOneCharacterWide) {
    // Each escape is split off into its own literal because a following d is a hex digit:
    // "\x01dust" would read as one longer escape.
    const std::vector<std::string> entries = {"de dust", "de\tdust",
                                              "de\x01"
                                              "dust",
                                              "de\x1b"
                                              "dust",
                                              "de\x7f"
                                              "dust"};
    cycle.appendBatch(entries);
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    const QImage shot = view.viewport()->grab().toImage();
    auto row = [&](int index) { return shot.copy(0, index * 13, shot.width(), 13); };
    for (int index = 1; index < static_cast<int>(entries.size()); ++index) {
        SCOPED_TRACE(index);
        // Every row must be pixel for pixel the same as the row with a plain space.
        EXPECT_EQ(row(index), row(0));
    }
    // The list keeps the raw bytes; only the drawing replaces them.
    EXPECT_EQ(cycle.entries(), entries);
}

// Laying out a million rows costs nothing: the view follows them at once.
TEST_F(ListBoxTest, AMillionEntriesScrollToTheLast) {
    // The last name differs so the final assertion can tell the last row from the rest.
    std::vector<std::string> many(1'000'000, "de_dust2");
    many.back() = "last";
    cycle.appendBatch(std::move(many));
    ListBox& view = show(cycle, QAbstractItemView::SingleSelection);
    const int visible = view.viewport()->height() / ListBox::kRowHeight;
    // Again in rows: 1,000,000 - visible.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 1'000'000 - visible);
    clickRow(view, 0);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(cycle.currentIndex(), 999'999);
    EXPECT_EQ(view.entryAt({5, visible * ListBox::kRowHeight - 1}), 999'999);
    EXPECT_EQ(view.indexAt({5, visible * ListBox::kRowHeight - 1}).data().toString(),
              QStringLiteral("last"));
}

} // namespace
} // namespace rotaplan::ui
