/*
 * Tests the reading of overview description texts and the placing of world points on the overview
 * image. readOverview returns an optional Overview and a problem text, and the two can come
 * together. overviewPosition gives a world point's place as fractions across and down the image,
 * and overviewSpan gives the image's size in world units.
 */
#include "core/maps/Overview.h"

#include <gtest/gtest.h>

#include <string>

namespace rotaplan {
namespace {

// One readOverview input and what it should give; the fields from zoom to image are compared only
// when read is true.
struct ReadCase {
    const char* name;
    std::string text;
    // The overview read, when there is one: zoom, origin, turned, image.
    bool read;
    double zoom;
    double originX;
    double originY;
    bool rotated;
    std::string image;
    std::string problem;
};

// Upper-case keys, tabs, a third origin number and a comment line, all of which the reader
// accepts.
const std::string kDust =
    "// overview description file for de_dust.bsp\n\n"
    "global\n{\n\tZOOM\t1.20\n\tORIGIN\t256.00\t-512.00\t0\n\tROTATED\t1\n}\n\n"
    "layer\n{\n\tIMAGE\t\"overviews/de_dust.bmp\"\n\tHEIGHT\t-256\n}\n";

// CHudSpectator::ParseOverviewFile: keys in any letter case, a complaint stops the reading and
// leaves what was read before it.
const ReadCase kReadCases[] = {
    {"as the game ships them", kDust, true, 1.2, 256, -512, true, "overviews/de_dust.bmp", ""},
    {"defaults", "layer { image x.bmp }", true, 1, 0, 0, false, "x.bmp", ""},
    {"inset and other words between blocks",
     "junk global { inset 1 2 3 4 zoom 2 rotated 0 } more layer { height 5 image \"a b.bmp\" }",
     true, 2, 0, 0, false, "a b.bmp", ""},
    {"a second layer", "layer { image one.bmp } layer { image two.bmp }", true, 1, 0, 0, false,
     "one.bmp", "it has more than the one layer the client reads"},
    {"an unknown key after the layer", "layer { image one.bmp } global { zoom 3 scale 2 }", true, 3,
     0, 0, false, "one.bmp", "'scale' is no key the client knows"},
    {"an unknown key before the layer", "global { scale 2 } layer { image one.bmp }", false, 0, 0,
     0, false, "", "'scale' is no key the client knows"},
    {"no brace", "global zoom 2", false, 0, 0, 0, false, "", "no { after global"},
    {"cut inside a block", "layer { image one.bmp", false, 0, 0, 0, false, "",
     "it ends inside its layer block"},
    {"no layer", "global { zoom 2 }", false, 0, 0, 0, false, "", "it has no layer, so no image"},
    {"an empty image", "layer { image \"\" }", false, 0, 0, 0, false, "",
     "its layer names no image"},
    {"zoom 0", "global { zoom 0 } layer { image a.bmp }", false, 0, 0, 0, false, "",
     "its zoom or origin is no usable number"},
    {"zoom not a number", "global { zoom x } layer { image a.bmp }", false, 0, 0, 0, false, "",
     "its zoom or origin is no usable number"},
    {"a zoom that spans more than any world", "global { zoom 1e-300 } layer { image a.bmp }", false,
     0, 0, 0, false, "", "its zoom or origin is no usable number"},
    {"turned upside down", "global { zoom -2 } layer { image a.bmp }", true, -2, 0, 0, false,
     "a.bmp", ""},
    {"an endless origin", "global { origin inf 0 0 } layer { image a.bmp }", false, 0, 0, 0, false,
     "", "its zoom or origin is no usable number"},
};

TEST(OverviewTest, ReadsTheDescriptionAsTheClientDoes) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // A second layer, or an unknown key once the layer is read, still gives the overview with
        // the problem set; the same unknown key before the layer gives none.
        const OverviewReading reading = readOverview(c.text);
        EXPECT_EQ(reading.problem, c.problem);
        // ASSERT, not EXPECT, because overview-> below needs a value; a mismatch ends the whole
        // test and skips the cases after it.
        ASSERT_EQ(reading.overview.has_value(), c.read);
        if (!c.read)
            continue;
        // Zoom -2 is kept as read, while 0, a non-number, 1e-300 and an infinite origin are
        // refused; at 1e-300 the span 8192 / zoom would be about 8.2e303 units.
        EXPECT_DOUBLE_EQ(reading.overview->zoom, c.zoom);
        EXPECT_DOUBLE_EQ(reading.overview->originX, c.originX);
        EXPECT_DOUBLE_EQ(reading.overview->originY, c.originY);
        EXPECT_EQ(reading.overview->rotated, c.rotated);
        EXPECT_EQ(reading.overview->image, c.image);
    }
}

// CHudSpectator::DrawOverviewLayer: the image spans 8192 / zoom units across and 3/4 of that
// down around the origin. Turned, its width runs east and its height south; otherwise its width
// runs south and its height west, so that the north-east lies at its top left.
TEST(OverviewTest, PlacesWorldPointsAsTheClientLaysTheImage) {
    // Zoom 2 gives a span of 8192 / 2 = 4096 units across and 3072 down, so the image's edges lie
    // 2048 and 1536 units from the origin 100, -200.
    const Overview turned{2, 100, -200, true, "a.bmp"};
    const Overview upright{2, 100, -200, false, "a.bmp"};
    struct Case {
        const Overview* overview;
        PlanPoint world;
        double across;
        double down;
    };
    // Turned, across is (x - (100 - 2048)) / 4096, so x 1124 gives 0.75. Upright, across is ((-200
    // + 2048) - y) / 4096 and down is ((100 + 1536) - x) / 3072, so y -1224 and x -668 each give
    // 0.75.
    const Case cases[] = {
        {&turned, {100, -200}, 0.5, 0.5},
        {&turned, {100 - 2048, -200 + 1536}, 0, 0},
        {&turned, {100 + 2048, -200 - 1536}, 1, 1},
        {&turned, {100 + 1024, -200}, 0.75, 0.5},
        {&upright, {100, -200}, 0.5, 0.5},
        {&upright, {100 + 1536, -200 + 2048}, 0, 0},
        {&upright, {100 - 1536, -200 - 2048}, 1, 1},
        {&upright, {100, -200 - 1024}, 0.75, 0.5},
        {&upright, {100 - 768, -200}, 0.5, 0.75},
    };
    for (const Case& c : cases) {
        // The cases carry no names, so the trace shows the rotation flag and the world point.
        SCOPED_TRACE(::testing::Message()
                     << c.overview->rotated << " " << c.world.x << " " << c.world.y);
        const OverviewPoint at = overviewPosition(*c.overview, c.world);
        EXPECT_DOUBLE_EQ(at.across, c.across);
        EXPECT_DOUBLE_EQ(at.down, c.down);
    }
    const OverviewPoint span = overviewSpan(upright);
    EXPECT_DOUBLE_EQ(span.across, 4096);
    EXPECT_DOUBLE_EQ(span.down, 3072);
}

} // namespace
} // namespace rotaplan
