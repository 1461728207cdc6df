#include "MessageBoxes.h"

#include "Application.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace rotaplan::ui {

namespace {

void showBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    // Messages carry paths and names from outside: never read them as markup or links.
    box.setTextFormat(Qt::PlainText);
    // One button that Enter, Esc and the close button all answer.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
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
    showBox(QMessageBox::Critical, applicationTitle(), platformErrorText(message));
}

} // namespace rotaplan::ui
