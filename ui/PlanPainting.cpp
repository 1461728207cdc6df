/*
 * Turns a map's plan into a picture away from the window's thread. paintPlan uses the overview's
 * image when it decodes, and paintOverview draws the marks over it. Otherwise, unless the plan
 * itself has a problem, paintFaces draws the plan's faces and then its marks. Both painters share
 * paintMarks, which takes from MarkPlacing the mapping from world points to pixels, so marks land
 * the same way on either picture. paintFaces looks at the stop flag as it goes and gives an empty
 * picture once the flag is set.
 */
#include "ui/PlanPainting.h"

#include "ui/ByteText.h"

#include <QByteArrayView>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace rotaplan::ui {

namespace {

// How many faces are drawn between two looks at the stop flag.
constexpr std::size_t kFacesBetweenLooks = 512;

// Opacity runs from 0 to 1; the default gives an opaque colour.
QColor colour(PlanColour c, double opacity = 1) {
    QColor result(c.red, c.green, c.blue);
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

// Where the marks go on the picture: a world point's place, and a world length along each axis.
struct MarkPlacing {
    std::function<QPointF(PlanPoint)> place;
    QPointF unit; // pixels for a world unit, across and down
    double dot = 0;
};

// A mark that is not a zone is a dot centred on its area's mins corner, with a radius of
// placing.dot and an outline a quarter of that, at least one pixel wide.
void paintMarks(QPainter& painter, const std::vector<MapMark>& marks, const MarkPlacing& placing) {
    painter.setRenderHint(QPainter::Antialiasing);
    for (const MapMark& mark : marks) {
        const MarkStyle style = markStyle(mark);
        const QPointF at = placing.place({mark.area.mins.x, mark.area.mins.y});
        if (!style.zone) {
            painter.setPen(QPen(Qt::black, std::max(1.0, placing.dot / 4)));
            painter.setBrush(colour(style.colour));
            painter.drawEllipse(at, placing.dot, placing.dot);
            continue;
        }
        painter.setPen(QPen(colour(style.colour), std::max(1.0, placing.dot / 6)));
        painter.setBrush(colour(style.colour, kZoneOpacity));
        // The rectangle is normalized because the picture's y runs downward, so the mins corner
        // lands below the maxs corner. The ellipse scales reach separately across and down, by the
        // size of a world unit.
        if (mark.brush)
            painter.drawRect(
                QRectF(at, placing.place({mark.area.maxs.x, mark.area.maxs.y})).normalized());
        else
            painter.drawEllipse(at, mark.reach * std::abs(placing.unit.x()),
                                mark.reach * std::abs(placing.unit.y()));
    }
}

PlanPicture paintFaces(const MapPlan& plan, int longSide, const std::atomic<bool>& stop) {
    PlanPicture picture;
    const PlanRect& extent = plan.extent;
    picture.world = QRectF(extent.left, extent.bottom, extent.width(), extent.height());
    // The longer world side maps to longSide pixels. An extent of 4000 by 2000 with longSide 800
    // gives scale 0.2 and an 800 by 400 image; each side is at least one pixel.
    const double scale = longSide / std::max<double>(extent.width(), extent.height());
    picture.image = QImage(std::max(1, static_cast<int>(std::lround(extent.width() * scale))),
                           std::max(1, static_cast<int>(std::lround(extent.height() * scale))),
                           QImage::Format_RGB32);
    picture.image.fill(colour(kPlanBackground));
    // x grows east from the left edge and y grows south from the top edge, so the world's top-left
    // corner lands on pixel (0, 0).
    auto place = [&](PlanPoint point) {
        return QPointF((point.x - extent.left) * scale, (extent.top - point.y) * scale);
    };
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF polygon;
    for (std::size_t i = 0; i < plan.faces.size(); ++i) {
        // The flag is checked every 512 faces, not on each one. A stop gives a picture with a null
        // image and no problem.
        if (i % kFacesBetweenLooks == 0 && stop)
            return {};
        const PlanFace& face = plan.faces[i];
        polygon.clear();
        // Each face's points are a run of plan.points starting at firstPoint; one polygon is
        // cleared and refilled for every face.
        for (std::uint32_t p = 0; p < face.pointCount; ++p)
            polygon << place(plan.points[face.firstPoint + p]);
        const QColor fill = colour(face.fill);
        // The outline is the fill darkened by the factor 100 / kOutlineShade. A width of 0 gives a
        // cosmetic pen one pixel wide.
        painter.setPen(QPen(fill.darker(static_cast<int>(100 / kOutlineShade)), 0));
        painter.setBrush(fill);
        painter.drawPolygon(polygon);
    }
    // The dot is a fixed share of the long side, and a world unit is scale pixels in both
    // directions.
    paintMarks(painter, plan.marks, {place, {scale, scale}, kMarkDotShare * longSide});
    return picture;
}

PlanPicture paintOverview(const MapPlanFiles& files, QImage image) {
    PlanPicture picture;
    picture.image = image.convertToFormat(QImage::Format_RGB32);
    // Reached only when files.overview is set.
    const Overview& overview = *files.overview;
    const double width = picture.image.width(), height = picture.image.height();
    const OverviewPoint span = overviewSpan(overview);
    // overviewPosition gives fractions of the image across and down; here they become pixels.
    auto place = [&](PlanPoint point) {
        const OverviewPoint at = overviewPosition(overview, point);
        return QPointF(at.across * width, at.down * height);
    };
    QPainter painter(&picture.image);
    // Pixels per world unit are the image's size divided by the overview's span along each axis.
    paintMarks(painter, files.plan.marks,
               {place,
                {width / span.across, height / span.down},
                kMarkDotShare * std::max(width, height)});
    return picture;
}

} // namespace

PlanPicture paintPlan(const MapPlanFiles& files, int longSide, const std::atomic<bool>& stop) {
    // This problem goes with a faces picture. It starts as the folder's own overview problem and
    // is replaced below when an overview exists but its image won't decode.
    QString overviewProblem = displayText(files.overviewProblem);
    if (files.overview) {
        QImage image = QImage::fromData(QByteArrayView(
            files.overviewImage.data(), static_cast<qsizetype>(files.overviewImage.size())));
        // A decoded overview wins, and its picture carries no problem.
        if (!image.isNull())
            return paintOverview(files, std::move(image));
        overviewProblem =
            displayText(files.overview->image) + QStringLiteral(": the image can't be read");
    }
    // A plan problem gives a null image with only that problem; any overview problem is dropped.
    if (!files.plan.problem.empty())
        return {{}, {}, displayText(files.plan.problem)};
    PlanPicture picture = paintFaces(files.plan, longSide, stop);
    picture.problem = overviewProblem;
    return picture;
}

} // namespace rotaplan::ui
