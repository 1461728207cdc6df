/*
 * Shows a map's plan picture in a scroll area. showMap bumps a generation and posts the reading
 * and painting to a drawing thread. The result is queued back and shown only while its generation
 * is still the latest. The picture is drawn at fitScale times zoom_; the scroll bars span the part
 * of the scaled picture beyond the viewport. pictureOrigin centres a picture smaller than the view
 * and shifts a larger one by the scroll values.
 */
#include "ui/MapPlanView.h"

#include <QImageWriter>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace rotaplan::ui {

namespace {

// One wheel notch, 120 in angleDelta, multiplies the zoom by 1.25; the zoom stays between 0.5 and
// 16 times the fitted scale.
constexpr double kZoomStep = 1.25; // for each notch of the wheel
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 16;

} // namespace

MapPlanView::MapPlanView(QWidget* parent) : QAbstractScrollArea(parent) {
    setMinimumSize(200, 150);
    viewport()->setAutoFillBackground(false);
}

MapPlanView::~MapPlanView() = default;

void MapPlanView::showMap(std::function<MapPlanFiles()> read) {
    const unsigned generation = ++generation_;
    drawing_.post([this, generation, read = std::move(read)](const std::atomic<bool>& superseded) {
        PlanPicture picture;
        try {
            // A failing read or paint leaves the picture without an image and with the message as
            // its problem.
            picture = paintPlan(read(), kPlanPixels, superseded);
        } catch (const std::exception& failure) {
            picture.problem = QString::fromUtf8(failure.what());
        }
        if (superseded)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, picture = std::move(picture)]() mutable {
                if (generation == generation_)
                    showPicture(std::move(picture));
            },
            Qt::QueuedConnection);
    });
}

void MapPlanView::savePng(const QString& path) {
    // The image is captured when the task is posted, so a picture shown later does not change what
    // gets written.
    saving_.post([this, path, image = picture_.image](const std::atomic<bool>&) {
        QImageWriter writer(path, "png");
        const QString error = image.isNull()        ? QStringLiteral("there is no picture to save")
                              : writer.write(image) ? QString()
                                                    : writer.errorString();
        QMetaObject::invokeMethod(
            this, [this, path, error] { Q_EMIT saved(path, error); }, Qt::QueuedConnection);
    });
}

void MapPlanView::showPicture(PlanPicture picture) {
    picture_ = std::move(picture);
    // A new picture starts at the scale that fits the view.
    zoom_ = 1;
    updateScrollBars();
    viewport()->update();
    Q_EMIT pictureShown();
}

double MapPlanView::fitScale() const {
    if (picture_.image.isNull())
        return 1;
    // Taken without the scroll bars, which come and go with the zoom.
    const QSize room = maximumViewportSize();
    // For example, a 2048×1024 image in an 800×600 room gives min(0.39, 0.59), about 0.39, so the
    // whole width fits.
    return std::min(static_cast<double>(room.width()) / picture_.image.width(),
                    static_cast<double>(room.height()) / picture_.image.height());
}

double MapPlanView::scale() const { return fitScale() * zoom_; }

QPointF MapPlanView::pictureOrigin() const {
    const QSizeF shown = QSizeF(picture_.image.size()) * scale();
    // On each axis, a picture smaller than the view is centred, and a larger one starts at minus
    // the scroll value.
    auto start = [](double viewSize, double size, int scrolled) {
        return size < viewSize ? (viewSize - size) / 2 : -static_cast<double>(scrolled);
    };
    return {start(viewport()->width(), shown.width(), horizontalScrollBar()->value()),
            start(viewport()->height(), shown.height(), verticalScrollBar()->value())};
}

void MapPlanView::updateScrollBars() {
    const QSizeF shown = QSizeF(picture_.image.size()) * scale();
    auto set = [](QScrollBar* bar, double size, int viewSize) {
        // The range is the shown size, rounded up, less the viewport, and never below zero: 1600
        // pixels shown in an 800-pixel view give 0 to 800.
        bar->setRange(0, std::max(0, static_cast<int>(std::ceil(size)) - viewSize));
        bar->setPageStep(viewSize);
    };
    set(horizontalScrollBar(), shown.width(), viewport()->width());
    set(verticalScrollBar(), shown.height(), viewport()->height());
}

void MapPlanView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(),
                     QColor(kPlanBackground.red, kPlanBackground.green, kPlanBackground.blue));
    if (!picture_.image.isNull()) {
        // Smooth filtering is used only when shrinking, so enlarged pixels stay sharp.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scale() < 1);
        painter.drawImage(QRectF(pictureOrigin(), QSizeF(picture_.image.size()) * scale()),
                          picture_.image);
    }
    if (!picture_.problem.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                         Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, picture_.problem);
    }
}

void MapPlanView::wheelEvent(QWheelEvent* event) {
    if (picture_.image.isNull() || event->angleDelta().y() == 0)
        return;
    // Keeps the picture's point under the wheel where it is.
    const QPointF at = event->position();
    // The picture pixel under the pointer before zooming.
    const QPointF pictureAt = (at - pictureOrigin()) / scale();
    // Dividing angleDelta by 120 counts notches, so a delta of 240 zooms by 1.25² = 1.5625 and a
    // delta of -120 divides by 1.25.
    zoom_ = std::clamp(zoom_ * std::pow(kZoomStep, event->angleDelta().y() / 120.0), kMinZoom,
                       kMaxZoom);
    updateScrollBars();
    const QPointF shownAt = pictureAt * scale();
    // Each scroll bar is set to the point's new shown position minus the pointer position. The
    // bars clamp these values to their ranges, so near the edges the point can drift.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(shownAt.x() - at.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(shownAt.y() - at.y())));
    viewport()->update();
    event->accept();
}

void MapPlanView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The scroll values feed pictureOrigin, so a repaint is all that scrolling needs.
void MapPlanView::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace rotaplan::ui
