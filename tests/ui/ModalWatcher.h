#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace rotaplan::testing {

// What a message box showed.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

enum class CloseBy { OkButton, Enter, Escape, TitleBarClose };

// Watches for modal windows while the code under test runs its own modal loops, and hands each
// new one to `onModal` once. By default it records message boxes and closes them with OK.
class ModalWatcher : public QObject {
public:
    explicit ModalWatcher(CloseBy closeBy = CloseBy::OkButton);
    explicit ModalWatcher(std::function<void(QWidget*)> onModal);

    const std::vector<SeenBox>& boxes() const { return boxes_; }

    // Records a message box and closes it the chosen way.
    void closeBox(QWidget* modal, CloseBy closeBy);

private:
    void poll();

    std::function<void(QWidget*)> onModal_;
    std::vector<SeenBox> boxes_;
    std::vector<QPointer<QWidget>> handled_;
    QTimer timer_;
};

} // namespace rotaplan::testing
