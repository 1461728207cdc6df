#include "ui/EntryListModel.h"

#include "core/editor/EntryList.h"
#include "ui/ByteText.h"

namespace rotaplan::ui {

namespace {

// Far more than a row of a list box can show. Laying out a line of megabytes on every paint
// would freeze the window; the entry itself stays whole.
constexpr std::size_t kShownBytes = 1024;

std::string_view shownPart(std::string_view entry) {
    if (entry.size() <= kShownBytes)
        return entry;
    std::size_t cut = kShownBytes;
    // Not inside a UTF-8 sequence, so that the part still reads as UTF-8.
    for (int back = 0; back < 3 && (static_cast<unsigned char>(entry[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return entry.substr(0, cut);
}

} // namespace

EntryListModel::EntryListModel(EntryList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {
    list_.setObserver(this);
}

EntryListModel::~EntryListModel() { list_.setObserver(nullptr); }

int EntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.count();
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return displayText(shownPart(list_.entries()[static_cast<std::size_t>(index.row())]));
}

void EntryListModel::settle() {
    changing_ = false;
    Q_EMIT rowsSettled();
}

void EntryListModel::rowsAboutToBeInserted(int first, int last) {
    changing_ = true;
    beginInsertRows({}, first, last);
}

void EntryListModel::rowsInserted() {
    endInsertRows();
    settle();
}

void EntryListModel::rowsAboutToBeRemoved(int first, int last) {
    changing_ = true;
    beginRemoveRows({}, first, last);
}

void EntryListModel::rowsRemoved() {
    endRemoveRows();
    settle();
}

void EntryListModel::rowAboutToBeMoved(int from, int to) {
    changing_ = true;
    // Qt names the row the moved one goes before, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
}

void EntryListModel::rowMoved() {
    endMoveRows();
    settle();
}

void EntryListModel::aboutToReset() {
    changing_ = true;
    beginResetModel();
}

void EntryListModel::wasReset() {
    endResetModel();
    settle();
}

void EntryListModel::rowChanged(int row) {
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void EntryListModel::aboutToReorder() {
    changing_ = true;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void EntryListModel::reordered(const std::vector<int>& newRowOf) {
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.append(index(newRowOf[static_cast<std::size_t>(old.row())]));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    settle();
}

void EntryListModel::currentChanged(int row) { Q_EMIT currentRowChanged(row); }

void EntryListModel::selectionChanged(int row, bool selected) {
    Q_EMIT rowSelectionChanged(row, selected);
}

} // namespace rotaplan::ui
