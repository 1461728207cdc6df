// Any bytes as a map file for its plan, and as an overview's description. Properties: the
// reader asks for no byte outside the file and holds no more records than the file's bytes;
// every face of the plan lies inside its points, every point and mark is a number; the SVG is
// whole; an overview read places finite points at finite shares of its image.

#include "core/maps/MapPlan.h"
#include "core/maps/Overview.h"
#include "core/maps/PlanSvg.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/BytesFile.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

using namespace rotaplan;
using fuzz::require;

bool finite(const MapVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    testing::BytesFile file(bytes);
    const MapGeometry geometry = readMapGeometry(file);
    require(!file.askedOutside(), "no range outside the file is asked for");
    require(geometry.vertices.size() * 12 + geometry.faces.size() * 20 +
                    geometry.surfedges.size() * 4 + geometry.models.size() * 64 <=
                size,
            "no more records than the file holds");

    const MapFacts facts = mapFacts(geometry);
    const MapPlan plan = mapPlan(geometry, facts);
    for (const PlanFace& face : plan.faces)
        require(face.firstPoint + std::uint64_t{face.pointCount} <= plan.points.size() &&
                    face.pointCount >= 3,
                "each face lies inside the points");
    for (const PlanPoint& point : plan.points)
        require(std::isfinite(point.x) && std::isfinite(point.y), "points are numbers");
    for (const MapMark& mark : plan.marks)
        require(mark.placed && finite(mark.area.mins) && finite(mark.area.maxs),
                "marks drawn are placed");
    const std::string svg = planSvg(plan);
    require(svg.ends_with("</svg>\n"), "the SVG is whole");

    const OverviewReading reading = readOverview(bytes);
    if (reading.overview) {
        const OverviewPoint at = overviewPosition(*reading.overview, {1000, -1000});
        require(std::isfinite(at.across) && std::isfinite(at.down), "overview places are numbers");
    }
    return 0;
}
