#include "MessageBoxes.h"

#include "DialogLayout.h"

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

void showBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    ScreenCentredBox box(icon, title, text, QMessageBox::Ok);
    // Messages carry paths and names from outside: never read them as markup or links.
    box.setTextFormat(Qt::PlainText);
    // One button that Enter, Esc and the close button all answer.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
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

void showPlatformError(const QString& message) {
    showBox(QMessageBox::Critical, kApplicationTitle, platformErrorText(message));
}

} // namespace rotaplan::ui
