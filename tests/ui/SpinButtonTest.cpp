/*
 * Tests the spin button's arrow picture, its two overlapping arrows, and its click and
 * hold-to-repeat behaviour. The fixture places a SpinButton at (10, 10) in a 100 by 120 window and
 * waits for the window to be exposed, so QTest's mouse events reach a shown widget. Points are in
 * the button's own coordinates. dragTo sends a raw move event so that it can carry the held left
 * button.
 */
#include "ui/SpinButton.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace rotaplan::ui {
namespace {

using Arrow = SpinButton::Arrow;

// Row 20 lies in the up arrow (rows 0 to 43) and row 70 in the down arrow (rows 43 to 88). kAway's
// x of 40 is past the 20-pixel width, so it is outside both.
constexpr QPoint kOnUp{10, 20};
constexpr QPoint kOnDown{10, 70};
constexpr QPoint kAway{40, 20};

class SpinButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(100, 120);
        spin = new SpinButton(&window);
        spin->move(10, 10);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The pointer moves with the left button held, as the system reports it to the control.
    void dragTo(QPoint point) {
        QMouseEvent move(QEvent::MouseMove, point, spin->mapToGlobal(point), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(spin, &move);
    }

    QWidget window;
    SpinButton* spin = nullptr;
};

TEST(SpinButtonPicture, IsABlackTriangleOnTransparentPixels) {
    const QImage picture = SpinButton::upArrowPicture();
    ASSERT_EQ(picture.size(), QSize(9, 6));
    // Triangle row widths, centred on column 4. A row of width w holds each x with |x-4|*2 < w, so
    // width 3 in row 2 gives x 3 to 5. Rows 0 and 5 stay empty.
    const int rowWidths[] = {0, 1, 3, 5, 7, 0};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool inTriangle = std::abs(x - 4) * 2 < rowWidths[y];
            EXPECT_EQ(picture.pixelColor(x, y),
                      inTriangle ? QColor(Qt::black) : QColor(Qt::transparent))
                << "pixel " << x << ", " << y;
        }
    }
}

TEST_F(SpinButtonTest, TwoArrowsStackedIn20By89SharingRow43) {
    EXPECT_EQ(spin->size(), QSize(20, 89));
    // Row 43 belongs to both rectangles, and arrowAt gives it to Down. Row 89, one past the
    // bottom, gives None.
    EXPECT_EQ(spin->arrowRect(Arrow::Up), QRect(0, 0, 20, 44));
    EXPECT_EQ(spin->arrowRect(Arrow::Down), QRect(0, 43, 20, 46));
    const std::pair<int, Arrow> rows[] = {
        {0, Arrow::Up}, {42, Arrow::Up}, {43, Arrow::Down}, {88, Arrow::Down}, {89, Arrow::None}};
    for (auto [y, arrow] : rows)
        EXPECT_EQ(spin->arrowAt({5, y}), arrow) << "row " << y;
    EXPECT_EQ(spin->focusPolicy(), Qt::NoFocus);
}

TEST_F(SpinButtonTest, AClickRaisesItsArrowsEventOnce) {
    QSignalSpy up(spin, &SpinButton::upClick);
    QSignalSpy down(spin, &SpinButton::downClick);
    QTest::mouseClick(spin, Qt::LeftButton, {}, kOnUp);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(down.count(), 0);
    QTest::mouseClick(spin, Qt::LeftButton, {}, kOnDown);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(down.count(), 1);
    // A right click raises nothing. NoFocus keeps every click from taking focus.
    QTest::mouseClick(spin, Qt::RightButton, {}, kOnDown);
    EXPECT_EQ(down.count(), 1);
    EXPECT_FALSE(spin->hasFocus());
}

TEST_F(SpinButtonTest, HoldingRepeatsAfter400MsThenEvery100MsAndTheReleaseRaisesOnceMore) {
    QSignalSpy up(spin, &SpinButton::upClick);
    QTest::mousePress(spin, Qt::LeftButton, {}, kOnUp);
    QTest::qWait(300);
    EXPECT_EQ(up.count(), 0);
    // 400, 500, ... 1000 ms; a busy machine may fire late, never early.
    QTest::qWait(700);
    // Only a lower bound is checked. On time, repeats at 400 through 1000 ms make seven, but late
    // timers may give fewer, and the ones due at 400 and 500 must have fired by 1000.
    const qsizetype repeats = up.count();
    EXPECT_GE(repeats, 2);
    QTest::mouseRelease(spin, Qt::LeftButton, {}, kOnUp);
    // The release over the pressed arrow raises one more click at once and ends the repeating, so
    // 250 ms later the count is unchanged.
    EXPECT_EQ(up.count(), repeats + 1);
    QTest::qWait(250);
    EXPECT_EQ(up.count(), repeats + 1);
}

TEST_F(SpinButtonTest, NothingIsRaisedWhileThePointerIsAwayNorByAReleaseAway) {
    QSignalSpy down(spin, &SpinButton::downClick);
    QSignalSpy up(spin, &SpinButton::upClick);
    QTest::mousePress(spin, Qt::LeftButton, {}, kOnDown);
    // Pressed on Down and dragged onto Up: Up never fires. 650 ms away passes the 400 ms first
    // repeat without any click.
    dragTo(kOnUp); // the other arrow is away too
    QTest::qWait(650);
    EXPECT_EQ(down.count(), 0);
    dragTo(kOnDown);
    QTest::qWait(250);
    const qsizetype repeats = down.count();
    // Back over the pressed arrow, at least one repeat must come within 250 ms, which a fresh 400
    // ms delay would not give.
    EXPECT_GE(repeats, 1);
    dragTo(kAway);
    // A release away from the pressed arrow raises no final click.
    QTest::mouseRelease(spin, Qt::LeftButton, {}, kAway);
    QTest::qWait(250);
    EXPECT_EQ(down.count(), repeats);
    EXPECT_EQ(up.count(), 0);
}

TEST_F(SpinButtonTest, ShowsTheTrianglesInTheMiddleOfEachArrow) {
    const QImage shot = spin->grab().toImage();
    // The upper triangle's tip, row 1 of the picture at the middle of the upper arrow; the
    // lower one drawn upside down.
    const QPoint upTip((20 - 9) / 2 + 4, (44 - 6) / 2 + 1);
    // Flipped, picture row 1 lands on row 4 of the 6, so y = 43 + 40/2 + 4 = 67 and x = 9.
    const QPoint downTip((20 - 9) / 2 + 4, 43 + (46 - 6) / 2 + 4);
    EXPECT_EQ(shot.pixelColor(upTip), QColor(Qt::black));
    // The pixel past the tip falls in the empty row. Three across and three along hits the edge of
    // the 7-wide row, since |7-4|*2 = 6 < 7.
    EXPECT_NE(shot.pixelColor(upTip - QPoint(0, 1)), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(upTip + QPoint(3, 3)), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(downTip), QColor(Qt::black));
    EXPECT_NE(shot.pixelColor(downTip + QPoint(0, 1)), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(downTip - QPoint(3, 3)), QColor(Qt::black));
}

} // namespace
} // namespace rotaplan::ui
