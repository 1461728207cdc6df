/*
 * Draws an EntryList, through an EntryListModel, as a hand-made item view in which every row is
 * kRowHeight high and the vertical scroll bar's value is the top row, so all geometry is
 * arithmetic on that height. Selection runs both ways: takeViewSelection puts the user's selection
 * into the list, while showListSelection, showListCurrent and showSettledCurrent copy the list's
 * changes into the selection model, and syncing_ keeps each direction from echoing back. Painting
 * adds check marks and their tooltips from ListMarks, and mouse events go out again as the
 * mouseDown, mouseUp and dblClick signals.
 */
#include "ui/ListBox.h"

#include "core/editor/EntryList.h"
#include "ui/EntryListModel.h"
#include "ui/ListMarks.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

namespace rotaplan::ui {

namespace {

constexpr int kTextMargin = 2;
// A check's mark: a dot at the right end of the row, red for an error, amber for a warning.
constexpr int kMarkSize = 7;
constexpr int kMarkMargin = 3;

// Runs the work with the flag set, so that the changes it makes are not taken back. The flag
// goes back even when the work throws, or the box would stop following its list for good.
template <typename Work> void whileSyncing(bool& syncing, Work work) {
    // A call made while a sync is under way is the echo of that sync and is dropped, not run.
    if (syncing)
        return;
    const QScopedValueRollback<bool> guard(syncing, true);
    work();
}

// A control character in an entry is drawn as a space: a tab would otherwise jump to a tab stop,
// far to the right.
QString shownText(QString text) {
    for (QChar& character : text) {
        // Other_Control covers tab, newline and the other control characters; the loop edits the
        // copy passed in.
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    }
    return text;
}

} // namespace

ListBox::ListBox(EntryList& list, QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QAbstractItemView(parent), list_(list), model_(new EntryListModel(list, this)),
      multi_(mode == QAbstractItemView::ExtendedSelection) {
    setModel(model_);
    setSelectionMode(mode);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // Opaque, so that a change of the list repaints the list box alone, not what lies behind;
    // the scroll bar too, whose range changes with every change of the list.
    setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setAutoFillBackground(true);
    // The scroll bar counts rows, not pixels, so one step is one row.
    verticalScrollBar()->setSingleStep(1);

    // Every change in the number or order of rows changes the scroll range, so each recomputes it
    // and repaints.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ListBox::rowsChanged);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ListBox::rowsChanged);
    connect(model_, &QAbstractItemModel::rowsMoved, this, &ListBox::rowsChanged);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &ListBox::rowsChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &ListBox::rowsChanged);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListBox::takeViewSelection);
    connect(model_, &EntryListModel::rowSelectionChanged, this, &ListBox::showListSelection);
    connect(model_, &EntryListModel::currentRowChanged, this, &ListBox::showListCurrent);
    if (!multi_)
        connect(model_, &EntryListModel::rowsSettled, this, &ListBox::showSettledCurrent);
}

int ListBox::topRow() const { return verticalScrollBar()->value(); }

// Partly shown rows are not counted: a 100-pixel viewport holds 7 full rows (91 pixels). At least
// 1, so paging and scrolling still move in a tiny viewport.
int ListBox::fullyVisibleRows() const { return std::max(1, viewport()->height() / kRowHeight); }

int ListBox::rowAtY(int y) const {
    const int contentY = y + verticalOffset();
    // Rounds down for heights above the first row too.
    return contentY >= 0 ? contentY / kRowHeight : (contentY - kRowHeight + 1) / kRowHeight;
}

// Scrolling moves whole rows only, so the pixel offset is the top row times the row height.
int ListBox::verticalOffset() const { return topRow() * kRowHeight; }

int ListBox::entryAt(const QPoint& point) const {
    if (!viewport()->rect().contains(point))
        return -1;
    // indexAt gives an invalid index past the last entry, whose row is -1.
    return indexAt(point).row();
}

QModelIndex ListBox::indexAt(const QPoint& point) const {
    const int row = rowAtY(point.y());
    if (point.x() < 0 || point.x() >= viewport()->width() || row < 0)
        return {};
    return model_->index(row);
}

QRect ListBox::visualRect(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    // Rows above the top row get a negative y; each row spans the whole viewport width.
    return {0, (index.row() - topRow()) * kRowHeight, viewport()->width(), kRowHeight};
}

void ListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    const int row = index.row();
    const int rows = fullyVisibleRows();
    int top = topRow();
    // Example for EnsureVisible: top 10 with 7 full rows and row 20 gives top 14, so row 20 is the
    // last full row. setValue clamps to the range, so a top computed below 0 or past the end stops
    // at the range's ends.
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + rows)
            top = row - rows + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - rows + 1;
        break;
    case PositionAtCenter:
        top = row - rows / 2;
        break;
    }
    verticalScrollBar()->setValue(top);
}

QModelIndex ListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int count = model_->rowCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current entry, any move lands on the first row.
    if (!current.isValid())
        return model_->index(0);
    // A page is one row less than the full rows, so one row stays in view: with 7 rows, Page Down
    // moves 6.
    const int page = std::max(1, fullyVisibleRows() - 1);
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // The clamp keeps every move inside the list: Page Up from row 3 stops at row 0.
    return model_->index(std::clamp(row, 0, count - 1));
}

void ListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int last = model_->rowCount() - 1;
    const QRect rows = rect.normalized();
    const int first = std::max(0, rowAtY(rows.top()));
    // A rect reaching below the list is cut at the last entry.
    const int end = std::min(last, rowAtY(rows.bottom()));
    if (first > end) {
        // A rect wholly outside the list still applies the command with an empty selection, so its
        // clear flags still clear.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(QItemSelection(model_->index(first), model_->index(end)), command);
}

QRegion ListBox::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = topRow();
    // The bottom bound reaches one row past the full rows, so a partly shown row below them is
    // repainted too.
    const int bottom = top + fullyVisibleRows();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * kRowHeight, viewport()->width(),
                            (last - first + 1) * kRowHeight);
    }
    return region;
}

// A press or release on no entry, such as the second half of a double-click that removed the
// last entry, leaves the current entry of a single-selection list as it is.
QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    if (!multi_ && !index.isValid())
        return QItemSelectionModel::NoUpdate;
    return QAbstractItemView::selectionCommand(index, event);
}

void ListBox::updateGeometries() {
    const int rows = fullyVisibleRows();
    verticalScrollBar()->setPageStep(rows);
    // The top row can go no further than where the last entry sits at the bottom: 20 entries with
    // 7 full rows give the range 0 to 13.
    verticalScrollBar()->setRange(0, std::max(0, model_->rowCount() - rows));
    QAbstractItemView::updateGeometries();
}

// Painting works everything out from topRow, so a repaint is all a scroll needs and the shift
// amounts are not used.
void ListBox::scrollContentsBy(int, int) { viewport()->update(); }

void ListBox::rowsChanged() {
    updateGeometries();
    viewport()->update();
}

void ListBox::reset() {
    QAbstractItemView::reset();
    // After a reset the view starts again from the first row.
    verticalScrollBar()->setValue(0);
}

void ListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int count = model_->rowCount();
    // Only the rows inside the damaged rect are drawn, cut to the list's ends.
    const int first = std::max(0, rowAtY(event->rect().top()));
    const int last = std::min(count - 1, rowAtY(event->rect().bottom()));
    const QModelIndex current = currentIndex();
    const QPalette& colours = palette();
    const QFontMetrics metrics = fontMetrics();
    // Centres the font's height in the 13-pixel row and puts the baseline that far down.
    const int baseline = (kRowHeight - metrics.height()) / 2 + metrics.ascent();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row);
        const QRect rect = visualRect(index);
        const bool selected = selectionModel()->isSelected(index);
        if (selected)
            painter.fillRect(rect, colours.highlight());
        painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(rect.left() + kTextMargin, rect.top() + baseline,
                         shownText(index.data().toString()));
        paintMark(painter, rect, row);
        // The focus frame is drawn only on the current row while the box has focus, over the
        // highlight or the base colour the row shows.
        if (index == current && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect;
            focus.backgroundColor = colours.color(selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

void ListBox::setMarks(const ListMarks* marks) {
    marks_ = marks;
    marksChanged();
}

void ListBox::marksChanged() { viewport()->update(); }

void ListBox::paintMark(QPainter& painter, const QRect& row, int entry) const {
    const EntryFindings* findings =
        marks_ != nullptr ? marks_->of(list_.entries()[static_cast<std::size_t>(entry)]) : nullptr;
    if (findings == nullptr)
        return;
    // The dot sits kMarkMargin from the right edge and is centred vertically: in a 13-pixel row
    // its top is (13 - 7) / 2 = 3 pixels down.
    const QRect dot(row.right() - kMarkMargin - kMarkSize + 1,
                    row.top() + (row.height() - kMarkSize) / 2, kMarkSize, kMarkSize);
    const QColor fill =
        findings->worst == Severity::Error ? QColor(0xd0, 0x10, 0x10) : QColor(0xf0, 0xa8, 0x00);
    // save and restore keep the antialiasing, pen and brush from reaching the next row's text.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(fill.darker(160));
    painter.setBrush(fill);
    painter.drawEllipse(dot);
    painter.restore();
}

bool ListBox::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QAbstractItemView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int entry = entryAt(help->pos());
    const EntryFindings* findings =
        marks_ != nullptr && entry >= 0
            ? marks_->of(list_.entries()[static_cast<std::size_t>(entry)])
            : nullptr;
    // Over an unmarked row or no entry, any tooltip showing is hidden; returning true keeps the
    // base view from showing one of its own.
    if (findings == nullptr) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Passing the row's rect keeps the tooltip up only while the pointer stays on that row.
    QToolTip::showText(help->globalPos(), marks_->tooltip(*findings), viewport(),
                       visualRect(model_->index(entry)));
    return true;
}

void ListBox::takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    // While the list itself is changing, the selection model's changes come from rows coming and
    // going, not from the user, so they are not passed back.
    if (model_->listChanging())
        return;
    whileSyncing(syncing_, [&] {
        if (!multi_) {
            // One selected row at most: the list's current entry.
            if (!selected.isEmpty())
                list_.setSelected(selected.constFirst().top(), true);
            else if (!deselected.isEmpty())
                list_.setSelected(deselected.constFirst().top(), false);
            return;
        }
        // Deselections go into the list before selections.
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
        // The selection model then emits selectionChanged, and takeViewSelection drops it because
        // syncing_ is set.
        selectionModel()->select(model_->index(row), selected ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect);
    });
}

void ListBox::showListCurrent(int row) {
    whileSyncing(syncing_, [&] {
        const QModelIndex current = model_->index(row);
        // In a multi-selection box the current entry moves without touching the selection; in a
        // single-selection box it becomes the one selected row and is scrolled into view, and no
        // current entry clears the selection.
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
    // Nothing to do when the view already shows exactly the current entry, or no row when there is
    // none: current 4 with only row 4 selected returns here.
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

void ListBox::mousePressEvent(QMouseEvent* event) {
    // The base class runs first, so a handler of the signal sees the selection the press made.
    QAbstractItemView::mousePressEvent(event);
    Q_EMIT mouseDown(event->position().toPoint());
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractItemView::mouseReleaseEvent(event);
    Q_EMIT mouseUp(event->position().toPoint());
}

// The second press of a double-click selects as any press does, on any row or none, and is
// reported after the double-click itself.
void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press goes through the ordinary press handling as a synthesised press, and the
    // base class's double-click handling is not called.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    QAbstractItemView::mousePressEvent(&press);
    Q_EMIT dblClick();
    Q_EMIT mouseDown(event->position().toPoint());
}

} // namespace rotaplan::ui
