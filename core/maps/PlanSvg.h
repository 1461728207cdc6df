#pragma once

#include "core/maps/MapPlan.h"

#include <string>

namespace rotaplan {

// The plan as an SVG picture in the world's units, north up: the faces in bands of one shade,
// each mark with its class name as a title that viewers show as a tooltip.
std::string planSvg(const MapPlan& plan);

} // namespace rotaplan
