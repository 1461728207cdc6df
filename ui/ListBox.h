#pragma once

#include <QListView>

namespace rotaplan {
class EntryList;
}

namespace rotaplan::ui {

class EntryListModel;

// A list box over one of the core's lists: rows 13 pixels high in a sunken frame, a vertical
// scroll bar when needed. The selection the user makes goes into the list; the list's own
// selection changes show in the view. A multi-selection list keeps any number of selected
// entries; a single-selection one shows the list's current entry as its one selected entry.
class ListBox : public QListView {
    Q_OBJECT

public:
    ListBox(EntryList& list, QAbstractItemView::SelectionMode mode, QWidget* parent);

    // The entry whose row holds the point (viewport coordinates); -1 outside the viewport or
    // below the last entry.
    int entryAt(const QPoint& point);

Q_SIGNALS:
    void mouseDown(const QPoint& point);
    void mouseUp(const QPoint& point);
    void dblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    void takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void showListSelection(int row, bool selected);
    void showListCurrent(int row);
    void showSettledCurrent();

    EntryList& list_;
    EntryListModel* model_;
    bool multi_;
    // Set while one side takes the other's selection, so that it does not come back.
    bool syncing_ = false;
};

} // namespace rotaplan::ui
