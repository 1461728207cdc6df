#pragma once

#include <QApplication>

#include <functional>

namespace rotaplan::ui {

// Runs the work; a failure it raises ends it and is shown in the platform's error box. The one
// place where failures escaping a handler are caught.
void runGuarded(const std::function<void()>& work);

// Connects a control's event to a handler of a window. The handler runs guarded, so a failure it
// raises is shown and never passes through Qt's own event code.
template <typename Sender, typename Signal, typename Window, typename... Args>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Window* window,
                                       void (Window::*handler)(Args...)) {
    return QObject::connect(sender, signal, window, [window, handler](Args... args) {
        runGuarded([&] { (window->*handler)(args...); });
    });
}

// The application object. Every event also goes through runGuarded, as a last guard for a failure
// raised outside the wired handlers.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace rotaplan::ui
