/*
 * Turns a map's world model into a flat plan seen from above, and decides how marks are styled.
 * mapPlan first checks that the facts give a playable box with a finite, non-empty top view. It
 * then keeps each world face whose texture isUnseenTexture passes over and whose Newell normal
 * looks up; the faces' corners go into one shared point list, and each fill is shaded by the
 * face's mean height within the box's z range. Faces are sorted lowest first so that higher floors
 * cover lower ones, and placed marks are copied zones first so that dots sit on top.
 */
#include "core/maps/MapPlan.h"

#include "fs/AsciiCase.h"

#include <algorithm>
#include <cmath>

namespace rotaplan {

namespace {

// Faces that look up at least this much, as the sine of their slope's angle to a wall.
constexpr double kFloorSlope = 0.05;
// Heights are drawn in this many shades, low to high.
constexpr int kShades = 16;
constexpr PlanColour kLowest = {58, 66, 84};
constexpr PlanColour kHighest = {236, 226, 194};

// A text shorter than the prefix never matches.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           fs::equalIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

PlanColour shade(double share) {
    const int step = static_cast<int>(std::clamp(share * kShades, 0.0, kShades - 1.0));
    const double t = static_cast<double>(step) / (kShades - 1);
    auto mix = [&](std::uint8_t low, std::uint8_t high) {
        return static_cast<std::uint8_t>(std::lround(low + (high - low) * t));
    };
    return {mix(kLowest.red, kHighest.red), mix(kLowest.green, kHighest.green),
            mix(kLowest.blue, kHighest.blue)};
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

} // namespace

bool isUnseenTexture(std::string_view name) {
    // As the compilers take them, by the start of the name and in any letter case; sky is the
    // engine's own.
    static constexpr std::string_view kPrefixes[] = {
        "sky",  "env_sky",   "clip",      "origin", "null",        "skip",
        "hint", "solidhint", "splitface", "bevel",  "boundingbox", "content"};
    static constexpr std::string_view kWholeNames[] = {"aaatrigger", "trigger", "black_hidden"};
    // Prefixes match whole families, so "clipbevel" or "SKYBOX" count as unseen too.
    for (std::string_view prefix : kPrefixes) {
        if (startsWithIgnoringCase(name, prefix))
            return true;
    }
    // These count only as whole names.
    for (std::string_view whole : kWholeNames) {
        if (fs::equalIgnoringAsciiCase(name, whole))
            return true;
    }
    return false;
}

MarkStyle markStyle(const MapMark& mark) {
    constexpr PlanColour kTerrorists = {226, 72, 48};
    constexpr PlanColour kCounterTerrorists = {52, 120, 236};
    // A brush entity, or a mark with a reach, is an area; any other mark is a dot.
    const bool zone = mark.brush || mark.reach > 0;
    switch (mark.kind) {
    case MarkKind::TerroristSpawn:
        return {kTerrorists, zone};
    case MarkKind::CounterTerroristSpawn:
        return {kCounterTerrorists, zone};
    case MarkKind::BombTarget:
        return {{240, 40, 40}, zone};
    case MarkKind::Hostage:
        return {{250, 214, 40}, zone};
    case MarkKind::HostageRescue:
        return {{64, 204, 84}, zone};
    case MarkKind::VipStart:
    case MarkKind::VipSafetyZone:
        return {{178, 88, 226}, zone};
    case MarkKind::EscapeZone:
        return {{250, 150, 30}, zone};
    case MarkKind::BuyZone:
        // A buy zone takes its team's colour, or a neutral one when it has no team.
        return {mark.team == MapTeam::Terrorists          ? kTerrorists
                : mark.team == MapTeam::CounterTerrorists ? kCounterTerrorists
                                                          : PlanColour{64, 204, 204},
                zone};
    }
    // Reached only for a kind outside the listed values.
    return {};
}

MapPlan mapPlan(const MapGeometry& geometry, const MapFacts& facts) {
    MapPlan plan;
    // Without a playable box the plan has no extent, and its problem is the geometry's problems,
    // joined, when it has any.
    if (!facts.playableSpace) {
        plan.problem =
            geometry.problems.empty() ? "the map has no world model" : joined(geometry.problems);
        return plan;
    }
    const MapBox& world = *facts.playableSpace;
    plan.extent = {world.mins.x, world.mins.y, world.maxs.x, world.maxs.y};
    // The test is written as a negation, so a NaN side, which fails every comparison, also counts
    // as empty.
    if (!(plan.extent.width() > 0 && plan.extent.height() > 0 &&
          std::isfinite(plan.extent.width()) && std::isfinite(plan.extent.height()))) {
        plan.problem = "the world model's box is empty";
        return plan;
    }
    const MapModel& model = geometry.models.front();
    // Each texture judged once: a map has some dozens, its faces thousands.
    std::vector<bool> unseen(geometry.textureNames.size());
    for (std::size_t i = 0; i < unseen.size(); ++i)
        unseen[i] = isUnseenTexture(geometry.textureNames[i]);
    auto isUnseen = [&](const MapFace& face) {
        const std::uint32_t texture = geometry.texinfoTextures[face.texinfo];
        // A face whose texinfo has no texture is drawn.
        return texture != kNoTexture && unseen[texture];
    };
    // A world with no faces but with geometry problems keeps its extent, yet says why nothing is
    // drawn.
    if (model.faceCount == 0 && !geometry.problems.empty())
        plan.problem = joined(geometry.problems);

    const double low = world.mins.z;
    // Kept at least 1, so a flat world never divides by zero.
    const double range = std::max(1.0, static_cast<double>(world.maxs.z) - low);
    for (std::uint32_t f = model.firstFace; f < model.firstFace + model.faceCount; ++f) {
        const MapFace& face = geometry.faces[f];
        // A face with fewer than three corners has no area.
        if (face.edgeCount < 3 || isUnseen(face))
            continue;
        // Newell's normal; the compilers wind a face clockwise as seen from its front, so it
        // points the opposite way. A corner that is not finite leaves a sum that is not.
        double nx = 0, ny = 0, nz = 0, sumZ = 0;
        // Starting from the last corner pairs each corner with the one before it, which closes the
        // loop.
        const MapVector* a = &geometry.corner(face, face.edgeCount - 1);
        for (std::uint32_t i = 0; i < face.edgeCount; ++i) {
            const MapVector* b = &geometry.corner(face, i);
            nx += (static_cast<double>(a->y) - b->y) * (static_cast<double>(a->z) + b->z);
            ny += (static_cast<double>(a->z) - b->z) * (static_cast<double>(a->x) + b->x);
            nz += (static_cast<double>(a->x) - b->x) * (static_cast<double>(a->y) + b->y);
            sumZ += b->z;
            a = b;
        }
        const bool finite =
            std::isfinite(nx) && std::isfinite(ny) && std::isfinite(nz) && std::isfinite(sumZ);
        // Looks up: -nz above kFloorSlope of the normal's length.
        if (!finite ||
            !(nz < 0 && nz * nz > kFloorSlope * kFloorSlope * (nx * nx + ny * ny + nz * nz)))
            continue;
        PlanFace& drawn = plan.faces.emplace_back();
        // The corners are appended right after this, so firstPoint marks where they start.
        drawn.firstPoint = static_cast<std::uint32_t>(plan.points.size());
        drawn.pointCount = face.edgeCount;
        // The corners' mean z orders the face among the others and picks its shade.
        drawn.height = static_cast<float>(sumZ / face.edgeCount);
        drawn.fill = shade((drawn.height - low) / range);
        for (std::uint32_t i = 0; i < face.edgeCount; ++i) {
            const MapVector& corner = geometry.corner(face, i);
            plan.points.push_back({corner.x, corner.y});
        }
    }
    // The sort is stable, so faces of equal height keep the world model's order.
    std::stable_sort(plan.faces.begin(), plan.faces.end(),
                     [](const PlanFace& a, const PlanFace& b) { return a.height < b.height; });

    for (bool zones : {true, false}) {
        for (const MapMark& mark : facts.marks) {
            if (mark.placed && markStyle(mark).zone == zones)
                plan.marks.push_back(mark);
        }
    }
    return plan;
}

} // namespace rotaplan
