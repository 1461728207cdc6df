/*
 * Stands in for the user at modal windows. A 5 ms timer calls poll, which hands each newly shown
 * active modal widget to the callback once. By default the callback is closeBox with a fixed way
 * of closing. The timer fires inside the modal loops the code under test starts, so the watcher
 * must exist before that code shows a window.
 */
#include "tests/ui/ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QTest>

#include <algorithm>

namespace rotaplan::testing {

ModalWatcher::ModalWatcher(CloseBy closeBy)
    : ModalWatcher([this, closeBy](QWidget* modal) { closeBox(modal, closeBy); }) {}

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> onModal) : onModal_(std::move(onModal)) {
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::poll);
    timer_.start(5);
}

void ModalWatcher::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
        return;
    // The current modal is visible, so the pruning below never drops it. Deleted widgets leave
    // null QPointer entries, which that pruning removes.
    bool seen = std::any_of(handled_.begin(), handled_.end(),
                            [modal](const QPointer<QWidget>& w) { return w == modal; });
    // A dialog kept between showings is a new showing once it was hidden in between.
    handled_.erase(std::remove_if(handled_.begin(), handled_.end(),
                                  [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); }),
                   handled_.end());
    if (seen)
        return;
    handled_.emplace_back(modal);
    onModal_(modal);
}

void ModalWatcher::closeBox(QWidget* modal, CloseBy closeBy) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr)
        return;
    // Recorded before closing, while the box still holds its title, text and icon. A modal that is
    // not a QMessageBox is neither recorded nor closed.
    boxes_.push_back({box->windowTitle(), box->text(), box->icon()});
    switch (closeBy) {
    case CloseBy::OkButton:
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        break;
    case CloseBy::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case CloseBy::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case CloseBy::TitleBarClose:
        box->close();
        break;
    }
}

} // namespace rotaplan::testing
