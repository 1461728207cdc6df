/*
 * A modal, fixed-size dialog that asks for a server password, with an optional checkbox to
 * remember it; password() and remember() read its fields.
 */
#include "ui/PasswordDialog.h"

#include "ui/DialogLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rotaplan::ui {

PasswordDialog::PasswordDialog(const QString& prompt, bool offerToRemember, QWidget* parent)
    : QDialog(parent, kFixedDialogFrame) {
    setWindowTitle(QStringLiteral("Вход на сервер"));
    setModal(true);
    Label1 = new QLabel(prompt, this);
    // The prompt is shown as plain text, never as markup.
    Label1->setTextFormat(Qt::PlainText);
    Edit1 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMinimumWidth(280);
    CheckBox1 = new QCheckBox(QStringLiteral("Запомнить пароль"), this);
    // When remembering isn't offered the box is hidden, and remember() then returns false even if
    // it is checked.
    CheckBox1->setVisible(offerToRemember);
    OkButton = new QPushButton(QStringLiteral("Ок"), this);
    // Enter accepts the dialog through the default OK button.
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);
    // Keeps the dialog at its layout's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString PasswordDialog::password() const { return Edit1->text(); }

bool PasswordDialog::remember() const { return !CheckBox1->isHidden() && CheckBox1->isChecked(); }

} // namespace rotaplan::ui
