#include "ListBox.h"

#include "EntryList.h"
#include "EntryListModel.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <utility>

namespace rotaplan::ui {

namespace {

constexpr int kRowHeight = 13;

class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// Runs the work with the flag set, so that the changes it makes are not taken back.
template <typename Work> void whileSyncing(bool& syncing, Work work) {
    if (syncing)
        return;
    syncing = true;
    work();
    syncing = false;
}

} // namespace

ListBox::ListBox(EntryList& list, QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QListView(parent), list_(list), model_(new EntryListModel(list, this)),
      multi_(mode == QAbstractItemView::ExtendedSelection) {
    setModel(model_);
    setItemDelegate(new RowDelegate(this));
    // Without uniform rows a view asks every row for its size: seconds for a million entries.
    setUniformItemSizes(true);
    setSelectionMode(mode);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListBox::takeViewSelection);
    connect(model_, &EntryListModel::rowSelectionChanged, this, &ListBox::showListSelection);
    connect(model_, &EntryListModel::currentRowChanged, this, &ListBox::showListCurrent);
    if (!multi_)
        connect(model_, &EntryListModel::rowsSettled, this, &ListBox::showSettledCurrent);
}

int ListBox::entryAt(const QPoint& point) {
    if (!viewport()->rect().contains(point))
        return -1;
    // The rows as they are now, also when the list changed earlier in the same handler.
    executeDelayedItemsLayout();
    return indexAt(point).row();
}

void ListBox::takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    if (model_->listChanging())
        return;
    whileSyncing(syncing_, [&] {
        if (!multi_) {
            // One selected row at most: the list's current entry.
            if (!selected.isEmpty())
                list_.setSelected(selected.indexes().constFirst().row(), true);
            else if (!deselected.isEmpty())
                list_.setSelected(deselected.indexes().constFirst().row(), false);
            return;
        }
        for (const QItemSelectionRange& range : deselected) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                list_.setSelected(row, false);
        }
        for (const QItemSelectionRange& range : selected) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                list_.setSelected(row, true);
        }
    });
}

void ListBox::showListSelection(int row, bool selected) {
    whileSyncing(syncing_, [&] {
        selectionModel()->select(model_->index(row), selected ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect);
    });
}

void ListBox::showListCurrent(int row) {
    whileSyncing(syncing_, [&] {
        const QModelIndex current = model_->index(row);
        if (multi_) {
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            return;
        }
        if (current.isValid()) {
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
            scrollTo(current);
        } else {
            selectionModel()->clearSelection();
        }
    });
}

// The list moves its current entry along with the rows, or drops it with its row, without
// telling: the view follows after each change.
void ListBox::showSettledCurrent() {
    const int current = list_.currentIndex();
    const QModelIndexList shown = selectionModel()->selectedRows();
    if (shown.size() == (current >= 0 ? 1 : 0) &&
        (current < 0 || shown.constFirst().row() == current))
        return;
    whileSyncing(syncing_, [&] {
        if (current >= 0)
            selectionModel()->setCurrentIndex(model_->index(current),
                                              QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clearSelection();
    });
}

// A press or release on no entry, such as the second half of a double-click that removed the
// last entry, leaves the current entry of a single-selection list as it is.
QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    if (!multi_ && !index.isValid())
        return QItemSelectionModel::NoUpdate;
    return QListView::selectionCommand(index, event);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
    Q_EMIT mouseDown(event->position().toPoint());
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    Q_EMIT mouseUp(event->position().toPoint());
}

// The second press of a double-click selects as any press does, on any row or none, and is
// reported after the double-click itself.
void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    QListView::mousePressEvent(&press);
    Q_EMIT dblClick();
    Q_EMIT mouseDown(event->position().toPoint());
}

} // namespace rotaplan::ui
