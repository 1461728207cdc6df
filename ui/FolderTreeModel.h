#pragma once

#include "ui/FolderTree.h"

#include <QAbstractItemModel>
#include <QIcon>

namespace rotaplan::ui {

// The folder tree as an item model: one column, the desktop as the only top-level row, the
// sub-folders of a node fetched when a view first expands it.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit FolderTreeModel(FolderTree& tree, QObject* parent = nullptr);

    FolderNode* node(const QModelIndex& index) const;
    QModelIndex indexOf(const FolderNode& node) const;
    QIcon icon(const FolderNode& node) const;
    // The index of an existing folder, its chain from the nearest place down read and, where it
    // passes through hidden folders, shown; invalid when the folder lies under no place.
    QModelIndex reveal(const std::string& folder);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The folder was renamed on disk and its node shows the new name.
    void folderRenamed(const QModelIndex& folder);

private:
    FolderTree& tree_;
    QIcon desktopIcon_;
    QIcon homeIcon_;
    QIcon computerIcon_;
    QIcon driveIcon_;
    QIcon folderIcon_;
};

} // namespace rotaplan::ui
