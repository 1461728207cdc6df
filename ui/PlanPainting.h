#pragma once

#include "core/maps/MapPlanFiles.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <atomic>

namespace rotaplan::ui {

// A map's plan as a picture: the plan's faces, or the overview's image where the game folder
// has one, with the marks over it.
struct PlanPicture {
    QImage image; // null when there is nothing to show
    // The world's box the image spans, west to east and south to north, for a plan drawn from
    // the faces; empty over an overview's image.
    QRectF world;
    // Why the picture shows less than it should: why there is no plan, or why the overview
    // the folder has is not used.
    QString problem;
};

// The plan drawn `longSide` pixels along its longer side, or the overview's image at its own
// size. Made to run off the window's thread; once `stop` is set, what it gives is of no use.
PlanPicture paintPlan(const MapPlanFiles& files, int longSide, const std::atomic<bool>& stop);

} // namespace rotaplan::ui
