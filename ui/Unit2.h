#pragma once

#include "ui/FolderTree.h"

#include <QDialog>
#include <QPointer>

#include <string>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace rotaplan {
class Session;
}

namespace rotaplan::ui {
class FolderComboBox;
class FolderTreeModel;
} // namespace rotaplan::ui

// The game folder dialog: the user picks a folder in the tree or the combo box, or types one, and
// "Ок" applies it. Hidden, not destroyed, between showings, so it keeps its state.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    TForm2(QWidget* mainWindow, const rotaplan::ui::FolderRoots& roots);

    // Shows the dialog modally; "Ок" applies the folder to the session. The first showing is
    // centred over the main window, or on the screen when it comes from the start-up; then, with
    // no folder remembered, it opens at a game folder found where the game usually lies.
    void showModally(rotaplan::Session& session, bool fromStartup);

    QFrame* Bevel1;
    QLabel* Label1;
    rotaplan::ui::FolderComboBox* ShellComboBox1;
    QTreeView* ShellTreeView1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* CancelBtn;
    QMenu* FolderMenu;
    QAction* Rename1;

    // Refused while "Ок" applies a folder: its settings write has happened, and the dialog hides
    // when it ends.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShellTreeView1Change(const QModelIndex& current);
    void ShellTreeView1ContextPopup(const QPoint& position);
    void ShellComboBox1Change(int index);
    void Button1Click();
    void FolderRenamed(const QModelIndex& folder);

    void showFoundGameFolder();
    void selectInTree(const QModelIndex& folder);
    void showChosenFolder(const rotaplan::ui::FolderNode& folder);
    void showChainInComboBox(const rotaplan::ui::FolderNode& folder);
    std::string folderText() const;

    rotaplan::ui::FolderTree tree_;
    rotaplan::ui::FolderTreeModel* folders_;
    std::string home_;
    rotaplan::Session* session_ = nullptr;
    // The bytes of the folder chosen last: its name may be no UTF-8, which the field cannot hold.
    std::string chosenFolder_;
    bool shownBefore_ = false;
    bool applying_ = false;
};

// Empty until the dialog is first opened.
extern QPointer<TForm2> Form2;

// The game folder dialog: created on first use, shown modally, hidden between showings.
// `fromStartup`: the first showing is centred on the screen instead of over the main window.
void openGameFolderDialog(QWidget* mainWindow, rotaplan::Session& session, bool fromStartup);
