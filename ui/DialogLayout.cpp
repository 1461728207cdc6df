/*
 * Computes where dialogs first appear, and makes labels sized to their own text.
 */
#include "ui/DialogLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace rotaplan::ui {

void placeFirstShowing(QWidget& window, QWidget* mainWindow, bool onScreen) {
    const QScreen* screen = mainWindow != nullptr ? mainWindow->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen->availableGeometry();
    // Centring over the main window uses its frame geometry, so its title bar counts as part of
    // the area.
    if (mainWindow != nullptr && !onScreen)
        area = mainWindow->frameGeometry();
    QSize frame = window.size();
    const QWindow* handle = window.windowHandle();
    const QMargins margins = handle != nullptr ? handle->frameMargins() : QMargins();
    // Margins are added so the whole framed window is centred, not just its client area. For
    // example, a 400×300 window in a 1920×1040 area, with side margins of 8+8 and top and bottom
    // margins of 30+8, becomes 416×338 and moves to (752, 351).
    if (!margins.isNull())
        frame += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    else if (mainWindow != nullptr)
        // A window gets its frame only when shown: take the main window's as the measure.
        frame += mainWindow->frameGeometry().size() - mainWindow->size();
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
