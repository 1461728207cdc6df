/*
 * While a DisplayGuard lives, Qt's messages go to holdOrGiveUp. Non-fatal ones are stored in held,
 * and a fatal one ends the program with a single line that reports the display variables. The
 * destructor puts the previous handler back and then replays the held messages through it, in
 * their order.
 */
#include "ui/DisplayGuard.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace rotaplan::ui {

namespace {

struct HeldMessage {
    QtMsgType type;
    QString text;
};

std::vector<HeldMessage> held;

// Tells an empty variable, shown as DISPLAY=, apart from one that is unset, shown as DISPLAY
// unset.
QString variableForLine(const char* name) {
    const QByteArray value = qgetenv(name);
    const QString text = QString::fromLatin1(name);
    return qEnvironmentVariableIsSet(name)
               ? QStringLiteral("%1=%2").arg(text, QString::fromLocal8Bit(value))
               : QStringLiteral("%1 unset").arg(text);
}

void holdOrGiveUp(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        held.push_back({type, text});
        return;
    }
    QString line = QStringLiteral("rotaplan: cannot open the display (%1, %2")
                       .arg(variableForLine("DISPLAY"), variableForLine("WAYLAND_DISPLAY"));
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        line += QStringLiteral(", ") + variableForLine("QT_QPA_PLATFORM");
    line += QStringLiteral(")\n");
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Qt aborts when the handler returns; nothing of the program has started yet.
    std::_Exit(1);
}

} // namespace

DisplayGuard::DisplayGuard() : previous_(qInstallMessageHandler(holdOrGiveUp)) {}

DisplayGuard::~DisplayGuard() {
    qInstallMessageHandler(previous_);
    for (const HeldMessage& message : std::exchange(held, {}))
        qt_message_output(message.type, QMessageLogContext(), message.text);
}

} // namespace rotaplan::ui
