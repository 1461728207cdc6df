#pragma once

#include <QComboBox>

#include <vector>

namespace rotaplan::ui {

class FolderNode;
class FolderTreeModel;

// A drop-down list of folders, each indented by its depth below the desktop.
class FolderComboBox : public QComboBox {
    Q_OBJECT

public:
    FolderComboBox(const FolderTreeModel& folders, QWidget* parent = nullptr);

    // Lists the entries and makes `current` the current one, without the signal of a user's choice.
    void showFolders(const std::vector<const FolderNode*>& entries, const FolderNode& current);
    const FolderNode* folderAt(int index) const;

private:
    const FolderTreeModel& folders_;
};

} // namespace rotaplan::ui
