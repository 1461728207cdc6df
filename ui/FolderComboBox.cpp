/*
 * Shows a flat list of folder nodes as combo items whose contents are shifted right by their
 * depth, so the list reads like a tree. Each item stores its FolderNode's address as data, which
 * folderAt casts back. The nodes must therefore outlive the items that name them.
 */
#include "ui/FolderComboBox.h"

#include "ui/ByteText.h"
#include "ui/FolderTreeModel.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include <algorithm>

namespace rotaplan::ui {

namespace {

// The role under which each item stores its node's depth for the delegate.
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPerLevel = 10;

class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        // Depth 3 shifts the item's icon and text 30 pixels right; sizeHint widens it by the same
        // amount so the popup is wide enough for deep entries.
        indented.rect.setLeft(option.rect.left() +
                              kIndentPerLevel * index.data(kDepthRole).toInt());
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) +
               QSize(kIndentPerLevel * index.data(kDepthRole).toInt(), 0);
    }
};

} // namespace

FolderComboBox::FolderComboBox(const FolderTreeModel& folders, QWidget* parent)
    : QComboBox(parent), folders_(folders) {
    setItemDelegate(new IndentingDelegate(this));
    setMaxVisibleItems(8);
    // The style's own popup would show every entry, ignoring the limit above.
    setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    // The list was made above under the style's popup, which turns its scroll bar off.
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void FolderComboBox::showFolders(const std::vector<const FolderNode*>& entries,
                                 const FolderNode& current) {
    // Blocks the signals that clear, addItem and setCurrentIndex would send, so refilling the list
    // is not taken as a choice.
    const QSignalBlocker quiet(this);
    clear();
    for (const FolderNode* folder : entries) {
        addItem(folders_.icon(*folder), displayText(folder->name()),
                QVariant::fromValue(reinterpret_cast<quintptr>(folder)));
        setItemData(count() - 1, folder->depth(), kDepthRole);
    }
    const auto found = std::find(entries.begin(), entries.end(), &current);
    // Index -1 leaves no entry current when `current` is not among the entries.
    setCurrentIndex(found == entries.end() ? -1 : static_cast<int>(found - entries.begin()));
}

const FolderNode* FolderComboBox::folderAt(int index) const {
    return reinterpret_cast<const FolderNode*>(itemData(index).value<quintptr>());
}

} // namespace rotaplan::ui
