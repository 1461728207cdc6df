#pragma once

#include <QAbstractItemView>

namespace rotaplan {
class EntryList;
}

namespace rotaplan::ui {

class EntryListModel;
class ListMarks;

// A list box over one of the core's lists: rows 13 pixels high in a sunken frame, scrolled a
// row at a time, a vertical scroll bar when needed. Every row has the same height, so laying
// out the rows costs nothing however many there are: a million entries come and go as fast as
// a few. The selection the user makes goes into the list; the list's own selection changes show
// in the view. A multi-selection list keeps any number of selected entries; a single-selection
// one shows the list's current entry as its one selected entry.
class ListBox : public QAbstractItemView {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 13;

    ListBox(EntryList& list, QAbstractItemView::SelectionMode mode, QWidget* parent);

    // The entry whose row holds the point (viewport coordinates); -1 outside the viewport or
    // below the last entry.
    int entryAt(const QPoint& point) const;

    // Marks the rows the check found something about, with the findings as their tooltips;
    // nothing marks none. Shown again on `marksChanged`.
    void setMarks(const ListMarks* marks);
    void marksChanged();

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

Q_SIGNALS:
    void mouseDown(const QPoint& point);
    void mouseUp(const QPoint& point);
    void dblClick();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void reset() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int topRow() const;
    int fullyVisibleRows() const;
    // The row at a height of the viewport, counted past the ends of the list.
    int rowAtY(int y) const;
    void rowsChanged();
    void paintMark(QPainter& painter, const QRect& row, int entry) const;

    void takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void showListSelection(int row, bool selected);
    void showListCurrent(int row);
    void showSettledCurrent();

    EntryList& list_;
    EntryListModel* model_;
    const ListMarks* marks_ = nullptr;
    bool multi_;
    // Set while one side takes the other's selection, so that it does not come back.
    bool syncing_ = false;
};

} // namespace rotaplan::ui
