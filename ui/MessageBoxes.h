#pragma once

#include "core/editor/CommandResult.h"

#include <QString>

#include <functional>

class QWidget;

namespace rotaplan::ui {

// The message boxes every window uses. All are modal.

// These three have one OK button. Title "Error", stop icon.
void showErrorBox(const QString& text);
// Title "Information", information icon.
void showInformationBox(const QString& text);
// Title "Warning", warning icon: what a connection tells that is no failure.
void showWarningBox(const QString& text);
// The box for failures no operation foresees: titled with the application title, stop icon, the
// message with a full stop added when it ends in a letter, digit or the like.
void showPlatformError(const QString& message);

// Title "Confirm", warning icon, Yes and No; No is the default and what Esc answers. True for Yes.
bool askQuestion(const QString& text);

// Shows the box that tells how a command ended: none when it was done, which it returns. A file
// changed by another program is asked about instead, and a Yes runs `overwrite`, whose end is
// shown in turn; only a save, the one command that ends so, gives it.
bool showCommandOutcome(const CommandResult& result,
                        const std::function<CommandResult()>& overwrite = {});

// The platform error box's text: a full stop added when the message ends in a character that
// comes after "." (a letter or a digit, not "!", ")" or "." itself).
QString platformErrorText(const QString& message);

} // namespace rotaplan::ui
