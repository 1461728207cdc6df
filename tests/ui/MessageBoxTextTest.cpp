/*
 * Checks that each of three message box helpers shows a message holding markup as plain text.
 * textShownBy runs one helper under a ModalWatcher whose callback reads the box's label and then
 * clicks OK, which is what lets the helper's modal loop return.
 */
#include "tests/ui/ModalWatcher.h"
#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>

#include <functional>

namespace rotaplan {
namespace {

using testing::CloseBy;
using testing::ModalWatcher;

struct ShownText {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

ShownText textShownBy(const std::function<void()>& show) {
    ShownText shown;
    // The callback runs from the watcher's timer while show() sits in the box's modal loop. If no
    // label named qt_msgbox_label is found, format stays AutoText and the format check fails.
    ModalWatcher watcher([&](QWidget* modal) {
        if (const auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.format = label->textFormat();
            shown.text = label->text();
        }
        watcher.closeBox(modal, CloseBy::OkButton);
    });
    show();
    return shown;
}

// A folder name may hold anything, markup and links included; a box shows it as it is.
TEST(MessageBoxText, PathsInAMessageAreShownAsPlainText) {
    const QString message = QStringLiteral(
        "Cannot open file \"/srv/<a href=\"https://example.org/\">here</a>/<b>cstrike</b>/"
        "mapcycle.txt\". No such file or directory");
    for (const auto& show : std::initializer_list<std::function<void()>>{
             [&] { ui::showErrorBox(message); }, [&] { ui::showInformationBox(message); },
             [&] { ui::showPlatformError(message); }}) {
        const ShownText shown = textShownBy(show);
        EXPECT_EQ(shown.format, Qt::PlainText);
        // Only the start is compared, so text a helper adds after the message does not fail the
        // check. The whole text goes to the failure output.
        EXPECT_TRUE(shown.text.startsWith(message)) << shown.text.toStdString();
    }
}

} // namespace
} // namespace rotaplan
