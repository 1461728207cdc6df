#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rotaplan::ui {

// Asks for a password or passphrase, never showing it; the box to remember it shows only where
// the desktop can keep it.
class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    PasswordDialog(const QString& prompt, bool offerToRemember, QWidget* parent = nullptr);

    QString password() const;
    bool remember() const;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

} // namespace rotaplan::ui
