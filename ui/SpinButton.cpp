/*
 * Draws and drives the two-arrow control. A left press stores the arrow under the pointer in held_
 * and starts the repeat timer. Mouse moves keep over_ up to date with whether the pointer is still
 * on that arrow, which decides both the sunken look and whether timer ticks emit. The release
 * clears both, stops the timer and emits once if the pointer is still on the held arrow.
 */
#include "ui/SpinButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace rotaplan::ui {

namespace {

constexpr int kWidth = 20;
constexpr int kHeight = 89;
// The upper arrow covers rows 0 to 43, the lower one rows 43 to 88; the lower one lies on top.
constexpr int kLowerTop = 43;
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 100;

} // namespace

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    connect(&repeatTimer_, &QTimer::timeout, this, &SpinButton::repeat);
}

QImage SpinButton::upArrowPicture() {
    // Rows 0 and 5 stay transparent, leaving one pixel of margin above and below the triangle.
    QImage picture(9, 6, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // Rows 1 to 4 are 1, 3, 5 and 7 pixels wide around the middle column.
    for (int row = 1; row <= 4; ++row) {
        // Row r spans columns 4-(r-1) to 4+(r-1), so row 4 covers columns 1 to 7.
        for (int x = 4 - (row - 1); x <= 4 + (row - 1); ++x)
            picture.setPixel(x, row, qRgb(0, 0, 0));
    }
    return picture;
}

SpinButton::Arrow SpinButton::arrowAt(const QPoint& point) const {
    if (!rect().contains(point))
        return Arrow::None;
    // Row 43 lies in both rectangles; a point there counts as the lower arrow, which matches the
    // drawing order.
    return point.y() >= kLowerTop ? Arrow::Down : Arrow::Up;
}

QRect SpinButton::arrowRect(Arrow arrow) const {
    switch (arrow) {
    case Arrow::Up:
        // A height of kLowerTop + 1 gives 44 rows, 0 to 43.
        return {0, 0, kWidth, kLowerTop + 1};
    case Arrow::Down:
        return {0, kLowerTop, kWidth, kHeight - kLowerTop};
    case Arrow::None:
        break;
    }
    return {};
}

void SpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Built once, on the first paint, and shared by every instance; the down arrow is the up arrow
    // flipped vertically.
    static const QImage up = upArrowPicture();
    static const QImage down = up.mirrored(false, true);
    for (Arrow arrow : {Arrow::Up, Arrow::Down}) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = arrowRect(arrow);
        // Only the held arrow with the pointer still on it looks pressed; drag away and it pops
        // back up.
        const bool sunken = held_ == arrow && over_;
        option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        const QImage& picture = arrow == Arrow::Up ? up : down;
        // Centres the picture in the arrow's rectangle: for the upper arrow, (20-9)/2 = 5 across
        // and (44-6)/2 = 19 down.
        QPoint at = option.rect.topLeft() + QPoint((option.rect.width() - picture.width()) / 2,
                                                   (option.rect.height() - picture.height()) / 2);
        if (sunken)
            at += QPoint(1, 1);
        painter.drawImage(at, picture);
    }
}

void SpinButton::mousePressEvent(QMouseEvent* event) {
    // A second press during a hold is ignored.
    if (event->button() != Qt::LeftButton || held_ != Arrow::None)
        return;
    held_ = arrowAt(event->position().toPoint());
    if (held_ == Arrow::None)
        return;
    over_ = true;
    // The first tick comes after 400 ms; repeat then shortens the interval to 100 ms.
    repeatTimer_.start(kFirstRepeatMs);
    update();
}

void SpinButton::mouseMoveEvent(QMouseEvent* event) {
    if (held_ == Arrow::None)
        return;
    // Tests the held arrow's full rectangle, so on row 43 the upper arrow still counts as under
    // the pointer.
    const bool over = arrowRect(held_).contains(event->position().toPoint());
    if (over != over_) {
        over_ = over;
        update();
    }
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || held_ == Arrow::None)
        return;
    // A release off the held arrow emits nothing.
    const Arrow released =
        arrowRect(held_).contains(event->position().toPoint()) ? held_ : Arrow::None;
    held_ = Arrow::None;
    over_ = false;
    repeatTimer_.stop();
    update();
    emitClick(released);
}

void SpinButton::repeat() {
    repeatTimer_.setInterval(kRepeatMs);
    // Ticks while the pointer is off the arrow keep the timer running but emit nothing.
    if (pressedAndOver())
        emitClick(held_);
}

void SpinButton::emitClick(Arrow arrow) {
    if (arrow == Arrow::Up)
        Q_EMIT upClick();
    else if (arrow == Arrow::Down)
        Q_EMIT downClick();
}

} // namespace rotaplan::ui
