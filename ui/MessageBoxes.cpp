#include "ui/MessageBoxes.h"

#include "core/editor/CommandResult.h"
#include "ui/ByteText.h"
#include "ui/DialogLayout.h"

#include <QApplication>
#include <QMessageBox>

namespace rotaplan::ui {

namespace {

// The platform's error box is titled with the application's title.
const QString kApplicationTitle = QStringLiteral("Rotaplan v 1.0");

// A box lays out its text when it is shown, and a long text makes it grow then: it is centred
// once its size is final.
class ScreenCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        placeFirstShowing(*this, QApplication::activeWindow(), true);
    }
};

int showBox(QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton safe = QMessageBox::Ok) {
    ScreenCentredBox box(icon, title, text, buttons);
    // Messages carry paths and names from outside: never read them as markup or links.
    box.setTextFormat(Qt::PlainText);
    // Enter, Esc and the close button answer with the button that changes nothing.
    box.setDefaultButton(safe);
    box.setEscapeButton(safe);
    return box.exec();
}

} // namespace

QString platformErrorText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& text) {
    showBox(QMessageBox::Critical, QStringLiteral("Error"), text);
}

void showInformationBox(const QString& text) {
    showBox(QMessageBox::Information, QStringLiteral("Information"), text);
}

void showWarningBox(const QString& text) {
    showBox(QMessageBox::Warning, QStringLiteral("Warning"), text);
}

void showPlatformError(const QString& message) {
    showBox(QMessageBox::Critical, kApplicationTitle, platformErrorText(message));
}

bool askQuestion(const QString& text) {
    return showBox(QMessageBox::Warning, QStringLiteral("Confirm"), text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool showCommandResult(const CommandResult& result) {
    const QString text = displayText(result.message);
    switch (result.box) {
    case CommandResult::Box::Error:
        showErrorBox(text);
        break;
    case CommandResult::Box::Information:
        showInformationBox(text);
        break;
    case CommandResult::Box::Question:
        return askQuestion(text) && showCommandResult(result.ifConfirmed());
    case CommandResult::Box::None:
        break;
    }
    return result.closeWindow;
}

} // namespace rotaplan::ui
