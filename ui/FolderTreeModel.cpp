/*
 * Presents a FolderTree as a one-column Qt item model whose internal pointers are the tree's own
 * FolderNode objects, so index, parent, rowCount and data read straight from the nodes.
 * Sub-folders come in lazily: hasChildren counts an unread folder as expandable, and fetchMore
 * reads it through readSubFolders and adoptSubFolders. reveal walks down from the nearest place,
 * fetching each level and inserting any folder the read left out. A rename goes from setData to
 * the tree, and only a successful one emits dataChanged and folderRenamed.
 */
#include "ui/FolderTreeModel.h"

#include "ui/ByteText.h"

#include <QApplication>
#include <QStyle>

namespace rotaplan::ui {

namespace {

QIcon standardIcon(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

// A closed folder, and an open one while it is selected.
QIcon folderIcon() {
    QIcon icon = standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = standardIcon(QStyle::SP_DirOpenIcon);
    // Adds the open icon's pixmaps, one per size it offers, to the Selected mode only, so the
    // Normal mode keeps the closed pixmaps.
    for (const QSize& size : open.availableSizes())
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

} // namespace

FolderTreeModel::FolderTreeModel(FolderTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), desktopIcon_(standardIcon(QStyle::SP_DesktopIcon)),
      homeIcon_(standardIcon(QStyle::SP_DirHomeIcon)),
      computerIcon_(standardIcon(QStyle::SP_ComputerIcon)),
      driveIcon_(standardIcon(QStyle::SP_DriveHDIcon)), folderIcon_(folderIcon()) {}

FolderNode* FolderTreeModel::node(const QModelIndex& index) const {
    // indexOf stores the node's address, so the pointer is the node itself; an invalid index is
    // the invisible root above the desktop and maps to null.
    return index.isValid() ? static_cast<FolderNode*>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::indexOf(const FolderNode& node) const {
    // The row comes from the node's stored row, which must match its position among its parent's
    // children for index and parent to agree.
    return createIndex(node.row(), 0, const_cast<FolderNode*>(&node));
}

QIcon FolderTreeModel::icon(const FolderNode& node) const {
    if (node.kind() == FolderNode::Kind::Computer)
        return computerIcon_;
    if (&node == &tree_.root())
        return desktopIcon_;
    if (node.kind() == FolderNode::Kind::Folder)
        return folderIcon_;
    return node.parent()->kind() == FolderNode::Kind::Computer ? driveIcon_ : homeIcon_;
}

QModelIndex FolderTreeModel::reveal(const std::string& folder) {
    std::vector<std::string> names;
    FolderNode* node = tree_.placeHolding(folder, names);
    if (node == nullptr)
        return {};
    // Example: for "/home/u/.cache/x" held by the home place "/home/u", names is {".cache", "x"};
    // ".cache" is hidden, so it is missing after the read and is inserted in sorted order, already
    // read, so "x" is then found inside it.
    for (std::string& name : names) {
        const QModelIndex above = indexOf(*node);
        // subFolder searches only read sub-folders, so each level is fetched first; fetchMore does
        // nothing on a level already read.
        fetchMore(above);
        FolderNode* next = tree_.subFolder(*node, name);
        if (next == nullptr) {
            const int row = tree_.sortedRow(*node, name);
            beginInsertRows(above, row, row);
            next = &tree_.insertSubFolder(*node, std::move(name), row);
            endInsertRows();
        }
        node = next;
    }
    return indexOf(*node);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    // The one top-level row is the desktop; below it, hasIndex has already checked the row against
    // the parent's child count.
    if (!parent.isValid())
        return indexOf(tree_.root());
    return indexOf(*node(parent)->children()[static_cast<std::size_t>(row)]);
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    const FolderNode* above = child.isValid() ? node(child)->parent() : nullptr;
    return above == nullptr ? QModelIndex() : indexOf(*above);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    // The invisible root has one row; a folder not yet fetched has no children, so it reports zero
    // rows until fetchMore runs.
    return parent.isValid() ? static_cast<int>(node(parent)->children().size()) : 1;
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return false;
    // A folder not yet read may have sub-folders; reading them all ahead would cost a read per
    // shown folder.
    return !parent.isValid() || !node(parent)->childrenRead() || !node(parent)->children().empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    // True until adoptSubFolders marks the node read, so each node is fetched at most once.
    return parent.isValid() && parent.column() == 0 && !node(parent)->childrenRead();
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    FolderNode& folder = *node(parent);
    std::vector<std::string> names = tree_.readSubFolders(folder);
    // No rows can be bracketed for zero names, yet the node is still adopted so it counts as read.
    if (names.empty()) {
        tree_.adoptSubFolders(folder, {});
        // The view drops the expand button it showed on the folder.
        Q_EMIT dataChanged(parent, parent);
        return;
    }
    // The new names become rows 0 to n-1 of the parent, all announced in one insert.
    beginInsertRows(parent, 0, static_cast<int>(names.size()) - 1);
    tree_.adoptSubFolders(folder, std::move(names));
    endInsertRows();
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const FolderNode& folder = *node(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(folder.name());
    case Qt::DecorationRole:
        return icon(folder);
    default:
        return {};
    }
}

bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    FolderNode& folder = *node(index);
    // An unchanged name stays as it is, also when its bytes are no UTF-8.
    if (value.toString() == displayText(folder.name()))
        return true;
    // A failed rename returns false, so the view keeps showing the old name.
    if (!tree_.rename(folder, typedBytes(value.toString())))
        return false;
    Q_EMIT dataChanged(index, index);
    Q_EMIT folderRenamed(index);
    return true;
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only folder nodes can be edited in place; places and Computer cannot.
    if (node(index)->renamable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace rotaplan::ui
