#include "Unit2.h"

#include "ByteText.h"
#include "FolderCommands.h"
#include "MessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>

QPointer<TForm2> Form2;

TForm2::TForm2(rotaplan::Workspace& workspace, QWidget* mainWindow)
    : QDialog(mainWindow), workspace_(&workspace) {
    setWindowTitle(QStringLiteral("Путь..."));
    setFixedSize(393, 293);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(16, 216, 361, 21);
    Button1 = new QPushButton(QStringLiteral("Ок"), this);
    Button1->setGeometry(120, 260, 75, 25);
    Button1->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setGeometry(199, 260, 75, 25);
    CancelBtn->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm2::Button1Click() {
    rotaplan::CommandResult result =
        rotaplan::applyChosenFolder(*workspace_, rotaplan::ui::typedBytes(Edit1->text()));
    if (result.box == rotaplan::CommandResult::Box::Error)
        rotaplan::ui::showErrorBox(rotaplan::ui::displayText(result.message));
    if (result.closeWindow)
        accept();
}

void openGameFolderDialog(QWidget* mainWindow, rotaplan::Workspace& workspace, bool) {
    if (Form2.isNull())
        Form2 = new TForm2(workspace, mainWindow);
    Form2->setWorkspace(workspace);
    Form2->exec();
}
