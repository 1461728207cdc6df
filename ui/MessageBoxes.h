#pragma once

#include <QString>

class QWidget;

namespace rotaplan::ui {

// The three message boxes every window uses. All are modal and have one OK button.

// Title "Error", stop icon.
void showErrorBox(const QString& text);
// Title "Information", information icon.
void showInformationBox(const QString& text);
// The box for failures no operation foresees: titled with the application title, stop icon, the
// message with a full stop added when it ends in a letter, digit or the like.
void showPlatformError(const QString& message);

// The platform error box's text: a full stop added when the message ends in a character that
// comes after "." (a letter or a digit, not "!", ")" or "." itself).
QString platformErrorText(const QString& message);

} // namespace rotaplan::ui
