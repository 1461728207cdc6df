/*
 * Writes the plan as one SVG string: a viewBox and background rectangle over the plan's extent,
 * then the faces, then one shape per mark on top of them. Each world y is negated as it is
 * written, so north is up, and every number goes through appendNumber, rounded to tenths.
 */
#include "core/maps/PlanSvg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace rotaplan {

namespace {

// Tenths of a unit are finer than any map is built.
void appendNumber(std::string& out, double value) {
    char buffer[32];
    // Rounding to tenths: 12.34 becomes 123.4, rounds to 123 and is written 12.3; a result of
    // -0.0, from say -0.04, is replaced by 0.0 so "-0" never appears.
    const double rounded = std::round(value * 10) / 10;
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded);
    // When to_chars fails, end is replaced by buffer and nothing is appended.
    out.append(buffer, error == std::errc() ? end : buffer);
}

std::string colourText(PlanColour colour) {
    char text[8];
    // Seven characters and the NUL fill the buffer exactly: red 255, green 128 and blue 0 give
    // "#ff8000".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

PlanColour darker(PlanColour colour) {
    auto part = [](std::uint8_t value) {
        return static_cast<std::uint8_t>(std::lround(value * kOutlineShade));
    };
    return {part(colour.red), part(colour.green), part(colour.blue)};
}

// A point of the world, the SVG's y running south.
void appendPoint(std::string& out, PlanPoint point) {
    appendNumber(out, point.x);
    out += ' ';
    // The coordinate becomes a double before it is negated, so the negation is done in floating
    // point whatever its type.
    appendNumber(out, -static_cast<double>(point.y));
}

void appendFaces(std::string& out, const MapPlan& plan) {
    // One path for each run of faces of a shade: far fewer elements, the same order.
    for (std::size_t first = 0; first < plan.faces.size();) {
        const PlanColour fill = plan.faces[first].fill;
        std::size_t end = first;
        out += "<path fill=\"" + colourText(fill) + "\" stroke=\"" + colourText(darker(fill)) +
               "\" d=\"";
        // Only consecutive faces of one fill share a path; a fill that comes back after another
        // colour starts a new path. The first face always matches its own fill, so end passes
        // first and the outer loop moves on.
        for (; end < plan.faces.size() && plan.faces[end].fill == fill; ++end) {
            const PlanFace& face = plan.faces[end];
            for (std::uint32_t i = 0; i < face.pointCount; ++i) {
                out += i == 0 ? "M" : "L";
                // A face's points are pointCount entries of plan.points from firstPoint; M starts
                // its subpath and Z closes it.
                appendPoint(out, plan.points[face.firstPoint + i]);
            }
            out += 'Z';
        }
        out += "\"/>\n";
        first = end;
    }
}

// The entity's class; a zone the game makes around a spawn says so.
std::string title(const MapMark& mark) {
    if (!mark.aroundSpawn)
        return mark.className;
    return (mark.kind == MarkKind::BuyZone ? "buy zone around " : "hostage rescue around ") +
           mark.className;
}

void appendMark(std::string& out, const MapMark& mark, double dot) {
    const MarkStyle style = markStyle(mark);
    const std::string colour = colourText(style.colour);
    const MapBox& area = mark.area;
    char opacityText[16];
    const std::string opacity(
        opacityText,
        std::to_chars(opacityText, opacityText + sizeof opacityText, kZoneOpacity).ptr);
    // A mark that is no zone is a dot of radius dot at its area's mins; a zone with a brush is its
    // area's rectangle; any other zone is a circle of radius reach around mins.
    if (!style.zone) {
        out += "<circle fill=\"" + colour + "\" stroke=\"#000000\" cx=\"";
        appendNumber(out, area.mins.x);
        out += "\" cy=\"";
        appendNumber(out, -static_cast<double>(area.mins.y));
        out += "\" r=\"";
        appendNumber(out, dot);
    } else if (mark.brush) {
        out += "<rect fill=\"" + colour + "\" fill-opacity=\"" + opacity + "\" stroke=\"" + colour +
               "\" x=\"";
        appendNumber(out, area.mins.x);
        out += "\" y=\"";
        // An SVG rect's y is its upper edge, the negated world maxs.y: mins.y -100 and maxs.y 50
        // give y -50 and height 150.
        appendNumber(out, -static_cast<double>(area.maxs.y));
        out += "\" width=\"";
        appendNumber(out, static_cast<double>(area.maxs.x) - area.mins.x);
        out += "\" height=\"";
        appendNumber(out, static_cast<double>(area.maxs.y) - area.mins.y);
    } else {
        out += "<circle fill=\"" + colour + "\" fill-opacity=\"" + opacity + "\" stroke=\"" +
               colour + "\" cx=\"";
        appendNumber(out, area.mins.x);
        out += "\" cy=\"";
        appendNumber(out, -static_cast<double>(area.mins.y));
        out += "\" r=\"";
        appendNumber(out, mark.reach);
    }
    out += "\"><title>" + title(mark) + "</title></";
    out += style.zone && mark.brush ? "rect>\n" : "circle>\n";
}

} // namespace

std::string planSvg(const MapPlan& plan) {
    const PlanRect& extent = plan.extent;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
    appendNumber(out, extent.left);
    out += ' ';
    // Negated like every y, extent.top becomes the viewBox's upper edge.
    appendNumber(out, -static_cast<double>(extent.top));
    out += ' ';
    appendNumber(out, extent.width());
    out += ' ';
    appendNumber(out, extent.height());
    // Outlines a pixel wide however the picture is scaled.
    out += "\">\n<style>path,rect,circle{stroke-width:1px;vector-effect:non-scaling-stroke}"
           "</style>\n<rect fill=\"" +
           colourText(kPlanBackground) + "\" x=\"";
    appendNumber(out, extent.left);
    out += "\" y=\"";
    appendNumber(out, -static_cast<double>(extent.top));
    out += "\" width=\"";
    appendNumber(out, extent.width());
    out += "\" height=\"";
    appendNumber(out, extent.height());
    out += "\"/>\n";
    appendFaces(out, plan);
    // The dots' radius is a share of the extent's larger side, so they keep their size relative to
    // the map.
    const double dot = kMarkDotShare * std::max(extent.width(), extent.height());
    for (const MapMark& mark : plan.marks)
        appendMark(out, mark, dot);
    out += "</svg>\n";
    return out;
}

} // namespace rotaplan
