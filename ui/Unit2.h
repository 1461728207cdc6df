#pragma once

#include <QDialog>
#include <QPointer>

#include <string>

class QLineEdit;
class QPushButton;

namespace rotaplan {
struct Workspace;
}

// The game folder dialog: the user picks or types the game folder and "Ок" applies it.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    TForm2(rotaplan::Workspace& workspace, QWidget* mainWindow);

    void setWorkspace(rotaplan::Workspace& workspace) { workspace_ = &workspace; }

    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* CancelBtn;

private:
    void Button1Click();

    rotaplan::Workspace* workspace_;
};

// Empty until the dialog is first opened.
extern QPointer<TForm2> Form2;

// The game folder dialog: created on first use, shown modally, hidden between showings.
// `fromStartup`: the first showing is centred on the screen instead of over the main window.
void openGameFolderDialog(QWidget* mainWindow, rotaplan::Workspace& workspace, bool fromStartup);
