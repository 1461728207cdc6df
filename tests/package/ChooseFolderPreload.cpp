// Loaded with LD_PRELOAD into the packaged program: types ROTAPLAN_CHOOSE_FOLDER into the game
// folder dialog the first start opens, presses "Ок", and closes the main window once the dialog
// is gone, as a user would. Gives up with exit code 3 after 30 seconds.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void actLikeAUser() {
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [clock] {
        if (clock->elapsed() > 30000) {
            std::fputs("choose-folder: the game folder dialog never came or never closed\n",
                       stderr);
            std::_Exit(3);
        }
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    window->close();
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Button1"));
        if (!edit || !ok)
            return;
        edit->setText(qEnvironmentVariable("ROTAPLAN_CHOOSE_FOLDER"));
        ok->click();
    });
    timer->start(100);
}

// Runs while the application object is being made; the timer starts once events are handled.
void install() { QMetaObject::invokeMethod(qApp, &actLikeAUser, Qt::QueuedConnection); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
