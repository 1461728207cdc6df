#include "DialogLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace rotaplan::ui {

void placeFirstShowing(QWidget& window, QWidget* mainWindow, bool onScreen) {
    const QScreen* screen = mainWindow != nullptr ? mainWindow->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen->availableGeometry();
    QSize frame = window.size();
    if (mainWindow != nullptr) {
        if (!onScreen)
            area = mainWindow->frameGeometry();
        // A window gets its frame only when shown: take the main window's as the measure.
        frame += mainWindow->frameGeometry().size() - mainWindow->size();
    }
    window.move(area.topLeft() +
                QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2));
}

QLabel* fittedLabel(const QString& text, int left, int top, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace rotaplan::ui
