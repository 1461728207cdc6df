/*
 * Drives the main window's change-folder command through every modal window it opens, answering
 * each one from Answers and recording what it showed. One watcher callback tells the windows apart
 * by type: the folder dialog, progress boxes, password dialogs and message boxes.
 */
#include "tests/ui/ChooseFolder.h"

#include "tests/ui/ModalWatcher.h"
#include "ui/PasswordDialog.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace rotaplan::testing {

Shown chooseFolder(TForm1& form, const std::string& address, const Answers& answers) {
    Shown shown;
    // The callback refers to watcher itself. This is valid because the callback only runs after
    // the watcher is constructed.
    ModalWatcher watcher([&](QWidget* modal) {
        if (modal == Form2) {
            // Deferred until the folder dialog's modal loop is running. If pressing the first
            // button left the dialog shown, Cancel closes it so that the command can return.
            QTimer::singleShot(0, [address] {
                Form2->Edit1->setText(QString::fromStdString(address));
                QTest::mouseClick(Form2->Button1, Qt::LeftButton);
                if (Form2->isVisible())
                    QTest::mouseClick(Form2->CancelBtn, Qt::LeftButton);
            });
        } else if (qobject_cast<QProgressDialog*>(modal) != nullptr) {
            ++shown.progressBoxes;
        } else if (auto* dialog = qobject_cast<ui::PasswordDialog*>(modal)) {
            shown.boxes.push_back(dialog->windowTitle() + QLatin1Char('|') +
                                  dialog->Label1->text());
            if (!answers.password) {
                QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
                return;
            }
            dialog->Edit1->setText(*answers.password);
            QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.boxes.push_back(box->windowTitle() + QLatin1Char('|') + box->text());
            const QString answer =
                answers.trust ? QStringLiteral("Доверять") : QStringLiteral("Отмена");
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            // No button carries the wanted text, so this is a plain message box, and it is closed
            // with OK.
            watcher.closeBox(modal, CloseBy::OkButton);
        }
    });
    form.Changepath1Click();
    return shown;
}

} // namespace rotaplan::testing
