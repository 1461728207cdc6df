#pragma once

#include <QApplication>

#include <functional>

namespace rotaplan::ui {

// "Rotaplan v 1.0": the program's title on the taskbar and on the platform's error box.
QString applicationTitle();

// Runs the work; a failure it raises ends it and is shown in the platform's error box. The one
// place where failures escaping a handler are caught.
void runGuarded(const std::function<void()>& work);

// The application object: every event goes through runGuarded, so that a failure raised in any
// handler ends only that handler and the program goes on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace rotaplan::ui
