#include "ui/MessageBoxes.h"

#include "ui/CommandTexts.h"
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

bool showCommandOutcome(const CommandResult& result,
                        const std::function<CommandResult()>& overwrite) {
    const QString text = commandText(result);
    switch (result.outcome) {
    case CommandOutcome::Done:
        return true;
    case CommandOutcome::DoneForThisRunOnly:
        showWarningBox(text);
        return true;
    case CommandOutcome::EmptyListToSave:
        showInformationBox(text);
        return false;
    case CommandOutcome::ChangedSinceLoad:
        return askQuestion(text) && showCommandOutcome(overwrite());
    case CommandOutcome::NotValidPath:
    case CommandOutcome::CycleFileNotFound:
    case CommandOutcome::MapsFolderNotFound:
    case CommandOutcome::PathNotSet:
        break;
    }
    showErrorBox(text);
    return false;
}

} // namespace rotaplan::ui
