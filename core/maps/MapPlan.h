#pragma once

#include "core/maps/MapFacts.h"
#include "core/maps/MapGeometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// A map seen from above, drawn from its world model's faces: the floors a player walks on (the
// faces that look up, save those of textures no player sees), filled by their height, the
// higher covering the lower, and the facts' marks over them. Plain shapes in the world's units,
// x to the east and y to the north, for any front end to draw.

struct PlanPoint {
    float x = 0;
    float y = 0;

    bool operator==(const PlanPoint&) const = default;
};

struct PlanRect {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;

    float width() const { return right - left; }
    float height() const { return top - bottom; }
    bool operator==(const PlanRect&) const = default;
};

struct PlanColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const PlanColour&) const = default;
};

struct PlanFace {
    std::uint32_t firstPoint = 0;
    std::uint32_t pointCount = 0;
    float height = 0; // of its middle
    PlanColour fill;
};

struct MapPlan {
    // The world model's box seen from above: what the plan spans.
    PlanRect extent;
    std::vector<PlanPoint> points; // the faces' corners, a face's after another's
    std::vector<PlanFace> faces;   // the lowest first
    std::vector<MapMark> marks;    // those placed: the zones, then the points
    // Why the plan shows nothing; empty when it spans the world's box.
    std::string problem;
};

MapPlan mapPlan(const MapGeometry& geometry, const MapFacts& facts);

// Whether faces of this texture are never seen: sky, the compilers' tool textures (clip,
// origin, null, skip, hint, bevel and their kin) and the triggers'.
bool isUnseenTexture(std::string_view name);

// How a mark shows, the same wherever a plan is drawn.
struct MarkStyle {
    PlanColour colour;
    // An area (a brush entity's box, or a circle of the mark's reach), drawn see-through;
    // otherwise a dot.
    bool zone = false;
};
MarkStyle markStyle(const MapMark& mark);

// A dot's radius as a share of the longer side of what the plan is drawn on.
inline constexpr double kMarkDotShare = 1.0 / 120;
// How opaque a zone's fill is.
inline constexpr double kZoneOpacity = 0.35;
// The colour under the faces, and of the faces' outlines, a share darker than their fill.
inline constexpr PlanColour kPlanBackground = {24, 26, 32};
inline constexpr double kOutlineShade = 0.75;

} // namespace rotaplan
