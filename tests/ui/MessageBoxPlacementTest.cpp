/*
 * Checks that each of the three ui message box functions centres its box on the primary screen's
 * available area, for both short and long texts. placeShownBy runs a show call under a
 * ModalWatcher that records the box's frame geometry and closes it with OK, so the call returns.
 */
#include "tests/ui/ModalWatcher.h"
#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace rotaplan {
namespace {

using testing::CloseBy;
using testing::ModalWatcher;

// Where the box stood while it was shown.
QRect placeShownBy(const std::function<void()>& show) {
    // Stays an invalid QRect if no modal opens, which the ASSERT on isValid below catches.
    QRect place;
    ModalWatcher watcher([&](QWidget* modal) {
        // The frame geometry includes the window frame, so the whole box is what is centred.
        place = modal->frameGeometry();
        watcher.closeBox(modal, CloseBy::OkButton);
    });
    show();
    return place;
}

// A long text makes the box wider when it is shown than before: it is placed after that.
TEST(MessageBoxPlacement, ShortAndLongMessagesAreCentredOnTheScreen) {
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const QString& message :
         {QStringLiteral("Is not a valid path!"),
          QStringLiteral("File 'mapcycle.txt' not found! Please go to 'File -> Change path' "
                         "and specify the path to Your 'cstrike' folder."),
          QStringLiteral("Cannot open file \"/a/rather/long/path/to/some/place/where/the/game/"
                         "lies/cstrike/mapcycle.txt\". Permission denied")}) {
        for (const auto& show : std::initializer_list<std::function<void()>>{
                 [&] { ui::showErrorBox(message); }, [&] { ui::showInformationBox(message); },
                 [&] { ui::showPlatformError(message); }}) {
            SCOPED_TRACE(message.toStdString());
            const QRect place = placeShownBy(show);
            ASSERT_TRUE(place.isValid());
            // One pixel is allowed for rounding when halving an odd width or height.
            EXPECT_LE(std::abs(place.center().x() - centre.x()), 1);
            EXPECT_LE(std::abs(place.center().y() - centre.y()), 1);
        }
    }
}

} // namespace
} // namespace rotaplan
