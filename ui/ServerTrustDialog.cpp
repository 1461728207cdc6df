/*
 * Builds both trust questions on one shared warning box. askToTrust shows the given title and text
 * with a trust button and a cancel button, and reports whether trust was clicked. The host-key
 * question and the certificate question fill their text from the prompter's facts, passing each
 * field through displayText.
 */
#include "ui/ServerTrustDialog.h"

#include "ui/ByteText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace rotaplan::ui {

namespace {

bool askToTrust(const QString& title, const QString& text) {
    // Parented to the active window, if there is one, so the box sits over whichever window asked.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Plain text keeps names and fields sent by the server from being read as markup. Selectable
    // text lets the user copy the fingerprint to compare it.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* trust = box.addButton(QStringLiteral("Доверять"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter and Escape both land on cancel, so only a deliberate click on trust accepts.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Closing the box in any other way leaves clickedButton different from trust, which gives
    // false.
    return box.clickedButton() == trust;
}

} // namespace

// %1 to %3 take the host, the key type and the fingerprint, in that order.
bool askToTrustHostKey(const HostKeyFacts& facts) {
    return askToTrust(QStringLiteral("Неизвестный сервер"),
                      QStringLiteral("Подлинность сервера %1 не удаётся установить: его ключа "
                                     "ещё нет в known_hosts.\n\nКлюч %2, отпечаток:\n%3\n\n"
                                     "Сверьте отпечаток с тем, что дал администратор сервера. "
                                     "Доверять этому серверу и запомнить его ключ?")
                          .arg(displayText(facts.host), displayText(facts.keyType),
                               displayText(facts.fingerprint)));
}

// %1 to %5 take the host, the reason, the subject, the issuer and the fingerprint, in that order.
bool askToTrustCertificate(const CertificateFacts& facts) {
    return askToTrust(QStringLiteral("Непроверенный сертификат"),
                      QStringLiteral("Сертификату сервера %1 система не доверяет: %2\n\n"
                                     "Владелец: %3\nВыдан: %4\nОтпечаток:\n%5\n\n"
                                     "Сверьте отпечаток с тем, что дал администратор сервера. "
                                     "Доверять этому сертификату и запомнить его?")
                          .arg(displayText(facts.host), displayText(facts.whyUntrusted),
                               displayText(facts.subject), displayText(facts.issuer),
                               displayText(facts.fingerprint)));
}

} // namespace rotaplan::ui
