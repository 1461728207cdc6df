#pragma once

#include <Qt>

class QLabel;
class QString;
class QWidget;

namespace rotaplan::ui {

// A dialog frame of fixed size with the caption, the system menu and the close button, without
// icon, minimise or maximise button.
inline constexpr Qt::WindowFlags kFixedDialogFrame =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Places a window that was never shown centred over the main window, or on the main window's
// screen when `onScreen`; its size must be final by then. Later showings keep the place where it
// was last closed.
void placeFirstShowing(QWidget& window, QWidget* mainWindow, bool onScreen);

// A label as wide and as high as its text, with its top-left corner at the point.
QLabel* fittedLabel(const QString& text, int left, int top, QWidget* parent);

} // namespace rotaplan::ui
