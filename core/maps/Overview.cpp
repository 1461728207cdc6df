#include "core/maps/Overview.h"

#include "core/text/LibraryTokens.h"
#include "core/text/ShownText.h"
#include "fs/AsciiCase.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace rotaplan {

namespace {

// Half the long side of the world rectangle an overview's image covers, at zoom 1; the short
// side is 3/4 of it, the client's screen aspect.
constexpr double kHalfSpan = 4096;
constexpr double kAspect = 4.0 / 3.0;
// Beyond these the image would cover less than a unit or more than any world.
constexpr std::pair<double, double> kZoomLimits = {1e-3, 1e3};

// A number as atof and atoi read one: what follows it is ignored, 0 when there is none.
template <typename Number> Number number(std::string_view text) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    Number value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool is(std::string_view token, std::string_view word) {
    return fs::equalIgnoringAsciiCase(token, word);
}

class OverviewParser {
public:
    explicit OverviewParser(std::string_view text) : tokens_(text) {}

    // Reads the file as the client does, giving its complaint where it stops; what was read
    // before that stays.
    std::string parse(Overview& overview, bool& hasLayer) {
        for (TextToken token = tokens_.next(); !token.atEnd(); token = tokens_.next()) {
            if (is(token.text, "global")) {
                if (std::string problem = block(
                        "global", [&](std::string_view key) { return global(key, overview); });
                    !problem.empty())
                    return problem;
            } else if (is(token.text, "layer")) {
                if (hasLayer)
                    return "it has more than the one layer the client reads";
                if (std::string problem =
                        block("layer", [&](std::string_view key) { return layer(key, overview); });
                    !problem.empty())
                    return problem;
                hasLayer = true;
            }
        }
        return {};
    }

private:
    // The client reads a missing token as an empty one.
    std::string_view next() { return tokens_.next().text; }

    template <typename Key> std::string block(const char* name, Key&& key) {
        if (next() != "{")
            return std::string("no { after ") + name;
        for (std::string_view token = next(); token != "}"; token = next()) {
            if (!key(token))
                return token.empty() ? std::string("it ends inside its ") + name + " block"
                                     : quotedText(token) + " is no key the client knows";
        }
        return {};
    }

    bool global(std::string_view key, Overview& overview) {
        if (is(key, "zoom")) {
            overview.zoom = number<double>(next());
        } else if (is(key, "origin")) {
            overview.originX = number<double>(next());
            overview.originY = number<double>(next());
            next();
        } else if (is(key, "rotated")) {
            overview.rotated = number<long long>(next()) != 0;
        } else if (is(key, "inset")) {
            for (int i = 0; i < 4; ++i)
                next();
        } else {
            return false;
        }
        return true;
    }

    bool layer(std::string_view key, Overview& overview) {
        if (is(key, "image"))
            overview.image = next();
        else if (is(key, "height"))
            next();
        else
            return false;
        return true;
    }

    LibraryTokens tokens_;
};

} // namespace

OverviewReading readOverview(std::string_view text) {
    Overview overview;
    bool hasLayer = false;
    OverviewReading reading;
    // The client draws with what it read before a complaint, as it read it.
    reading.problem = OverviewParser(text).parse(overview, hasLayer);
    if (!hasLayer || overview.image.empty()) {
        if (reading.problem.empty())
            reading.problem =
                hasLayer ? "its layer names no image" : "it has no layer, so no image";
    } else if (!(std::abs(overview.zoom) >= kZoomLimits.first &&
                 std::abs(overview.zoom) <= kZoomLimits.second) ||
               !std::isfinite(overview.originX) || !std::isfinite(overview.originY)) {
        reading.problem = "its zoom or origin is no usable number";
    } else {
        reading.overview = std::move(overview);
    }
    return reading;
}

OverviewPoint overviewSpan(const Overview& overview) {
    const double across = 2 * kHalfSpan / overview.zoom;
    return {across, across / kAspect};
}

OverviewPoint overviewPosition(const Overview& overview, PlanPoint world) {
    // The client's tiles: turned, the image runs east along x and south along y; otherwise it
    // runs south along y across and west along x down, the world's north-east at its top left.
    const double longHalf = kHalfSpan / overview.zoom;
    const double shortHalf = longHalf / kAspect;
    if (overview.rotated)
        return {(world.x - (overview.originX - longHalf)) / (2 * longHalf),
                ((overview.originY + shortHalf) - world.y) / (2 * shortHalf)};
    return {((overview.originY + longHalf) - world.y) / (2 * longHalf),
            ((overview.originX + shortHalf) - world.x) / (2 * shortHalf)};
}

} // namespace rotaplan
