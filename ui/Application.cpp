/*
 * Sets up the application's name, fonts and icon, and sends every dispatched event through
 * runGuarded. An exception escaping any handler then becomes an error box, or nothing for a
 * cancel, instead of leaving through Qt's event code.
 */
#include "ui/Application.h"

#include "core/folders/GameFolder.h"
#include "ui/ByteText.h"
#include "ui/Fonts.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgramPictures.h"

#include <exception>

namespace rotaplan::ui {

void runGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const OperationCancelled&) {
        // The user stopped it: nothing to report.
    } catch (const std::exception& failure) {
        showPlatformError(displayText(failure.what()));
    }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("rotaplan"));
    setDesktopFileName(QStringLiteral(ROTAPLAN_APP_ID));
    loadProgramFonts();
    setFont(windowFont());
    setWindowIcon(programIcon());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // If dispatch throws, handled stays false, and the event is reported unhandled after the
    // failure is shown.
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace rotaplan::ui
