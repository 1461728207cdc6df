#include "ListBox.h"
#include "EntryList.h"
#include "MainWindowFixture.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rotaplan::ui {
namespace {

using testing::clickRow;
using testing::rowCentre;
using testing::selectedRows;

std::vector<std::string> names(int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i)
        result.push_back("map_" + std::to_string(100 + i));
    return result;
}

QList<int> coreSelection(const EntryList& list) {
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row) {
        if (list.isSelected(row))
            rows << row;
    }
    return rows;
}

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override { window.resize(300, 400); }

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

TEST_F(ListBoxTest, RowsAre13PixelsInASunkenFrame) {
    EntryList& list = cycle;
    list.appendBatch(names(40));
    ListBox& view = show(list, QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.visualRect(view.model()->index(0, 0)).height(), 13);
    EXPECT_EQ(rowCentre(view, 1).y() - rowCentre(view, 0).y(), 13);
    EXPECT_EQ(view.frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(view.size(), QSize(185, 321));
    list.clear();
    QTest::qWait(10);
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
}

TEST_F(ListBoxTest, AMultiSelectionListTakesClicksShiftClicksAndCtrlClicks) {
    EntryList& list = maps;
    list.appendBatch(names(10));
    ListBox& view = show(list, QAbstractItemView::ExtendedSelection);

    clickRow(view, 2);
    EXPECT_EQ(coreSelection(list), (QList<int>{2}));
    clickRow(view, 5, Qt::ShiftModifier);
    EXPECT_EQ(coreSelection(list), (QList<int>{2, 3, 4, 5}));
    clickRow(view, 3, Qt::ControlModifier);
    EXPECT_EQ(coreSelection(list), (QList<int>{2, 4, 5}));
    clickRow(view, 8, Qt::ControlModifier);
    EXPECT_EQ(coreSelection(list), (QList<int>{2, 4, 5, 8}));
    clickRow(view, 7);
    EXPECT_EQ(coreSelection(list), (QList<int>{7}));
    EXPECT_EQ(selectedRows(view), coreSelection(list));
}

TEST_F(ListBoxTest, AMultiSelectionListShowsTheSelectionTheListMakes) {
    EntryList& list = maps;
    ListBox& view = show(list, QAbstractItemView::ExtendedSelection);
    list.appendBatch(names(10));
    clickRow(view, 4);
    // A rescan: emptied, filled, first entry selected.
    list.clear();
    EXPECT_TRUE(selectedRows(view).isEmpty());
    list.appendBatch({"c", "a", "b"});
    list.setCurrent(0);
    EXPECT_EQ(selectedRows(view), (QList<int>{0}));
    EXPECT_EQ(coreSelection(list), (QList<int>{0}));
    // Names merged in later keep the selection on its entry.
    list.appendBatch({"0", "1"});
    EXPECT_EQ(selectedRows(view), (QList<int>{2}));
    EXPECT_EQ(coreSelection(list), (QList<int>{2}));
}

TEST_F(ListBoxTest, ASingleSelectionListShowsTheCurrentEntryBothWays) {
    EntryList& list = cycle;
    list.appendBatch(names(6));
    ListBox& view = show(list, QAbstractItemView::SingleSelection);

    clickRow(view, 2);
    EXPECT_EQ(list.currentIndex(), 2);
    list.setCurrent(4);
    EXPECT_EQ(selectedRows(view), (QList<int>{4}));
    // The current entry follows its row when rows come and go before it.
    list.insert(0, "new");
    EXPECT_EQ(list.currentIndex(), 5);
    EXPECT_EQ(selectedRows(view), (QList<int>{5}));
    list.move(5, 1);
    EXPECT_EQ(selectedRows(view), (QList<int>{1}));
    // Removing it leaves none current: the view's neighbour does not become current.
    list.remove(1);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_TRUE(selectedRows(view).isEmpty());
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex(), selectedRows(view).value(0, -1));
}

TEST_F(ListBoxTest, TheCurrentEntryIsScrolledIntoView) {
    EntryList& list = cycle;
    list.appendBatch(names(500));
    ListBox& view = show(list, QAbstractItemView::SingleSelection);
    list.setCurrent(400);
    EXPECT_TRUE(view.viewport()->rect().contains(rowCentre(view, 400)));
}

TEST_F(ListBoxTest, TheEntryAtAPointIsNoneOutsideTheViewportOrBelowTheLastRow) {
    EntryList& list = cycle;
    list.appendBatch(names(100));
    ListBox& view = show(list, QAbstractItemView::SingleSelection);
    list.setCurrent(50);
    const int top = view.indexAt({5, 1}).row();
    ASSERT_GT(top, 0);
    const QRect viewport = view.viewport()->rect();
    EXPECT_EQ(view.entryAt({5, 1}), top);
    EXPECT_EQ(view.entryAt({5, 13}), top + 1);
    // Rows scrolled out of sight are not under a point outside the viewport.
    EXPECT_EQ(view.entryAt({5, -3}), -1);
    EXPECT_EQ(view.entryAt({viewport.width() + 2, 5}), -1);
    EXPECT_EQ(view.entryAt({5, viewport.height() + 2}), -1);

    list.clear();
    list.appendBatch({"a", "b"});
    EXPECT_EQ(view.entryAt({5, 20}), 1);
    EXPECT_EQ(view.entryAt({5, 40}), -1);
}

} // namespace
} // namespace rotaplan::ui
