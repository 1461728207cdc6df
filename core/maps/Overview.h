#pragma once

#include "core/maps/MapPlan.h"

#include <optional>
#include <string>
#include <string_view>

namespace rotaplan {

// An overview's description (overviews/<map>.txt), as the game client reads it for its
// spectators' map: a `global` block with the picture's zoom, the world point at its middle and
// whether the map is turned, then `layer` blocks each naming an image. The client lays the
// image over a world rectangle 8192 / zoom units long and 3/4 of that across, the long side
// along y, or along x when the map is turned.

struct Overview {
    double zoom = 1;
    double originX = 0;
    double originY = 0;
    bool rotated = false;
    std::string image; // the first layer's, as the file names it: overviews/de_x.bmp
};

struct OverviewReading {
    std::optional<Overview> overview;
    // Why there is none: the client's complaint, or what makes it of no use.
    std::string problem;
};

OverviewReading readOverview(std::string_view text);

// A place or a length on an overview's image, along its width and down its height.
struct OverviewPoint {
    double across = 0;
    double down = 0;
};

// Where a world point falls on the overview's image, as shares of the image's width and height
// from its top left corner.
OverviewPoint overviewPosition(const Overview& overview, PlanPoint world);
// How many world units the image's width and its height span.
OverviewPoint overviewSpan(const Overview& overview);

} // namespace rotaplan
