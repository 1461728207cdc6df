#include "core/folders/RememberedRanges.h"

#include "core/maps/MapFile.h"
#include "core/maps/MapGeometry.h"
#include "tests/support/BytesFile.h"
#include "tests/support/SamplePlanMaps.h"

#include <gtest/gtest.h>

#include <string>

namespace rotaplan {
namespace {

using testing::BytesFile;

std::string readFrom(FileRanges& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    bytes.resize(file.read(offset, bytes.data(), size));
    return bytes;
}

TEST(RememberedRangesTest, ReadsWhatItHoldsFromMemoryAndTheRestFromTheFile) {
    const std::string bytes = "0123456789abcdefghij";
    BytesFile file(bytes);
    RememberedRanges ranges(file);
    EXPECT_EQ(readFrom(ranges, 4, 8), "456789ab");
    EXPECT_EQ(readFrom(ranges, 16, 10), "ghij");
    const std::size_t read = file.bytesRead();
    struct Case {
        std::uint64_t offset;
        std::size_t size;
        const char* bytes;
        bool fromFile;
    };
    const Case cases[] = {
        {4, 8, "456789ab", false}, // the same range
        {6, 3, "678", false},      // inside one
        {16, 4, "ghij", false},    // up to the file's end
        {18, 100, "ij", false},    // past it: the file ended there
        {20, 5, "", false},        // at the end
        {10, 4, "abcd", true},     // over a range's end
        {0, 2, "01", true},        // before every range
        {13, 2, "de", true},       // between two
    };
    for (const Case& c : cases) {
        const std::size_t before = file.bytesRead();
        EXPECT_EQ(readFrom(ranges, c.offset, c.size), c.bytes) << c.offset;
        EXPECT_EQ(file.bytesRead() > before, c.fromFile) << c.offset;
    }
    EXPECT_GT(file.bytesRead(), read);
}

TEST(RememberedRangesTest, KeepsNothingOnceToldToStop) {
    const std::string bytes = "0123456789";
    BytesFile file(bytes);
    RememberedRanges ranges(file);
    EXPECT_EQ(readFrom(ranges, 0, 4), "0123");
    ranges.stopRemembering();
    EXPECT_EQ(readFrom(ranges, 4, 4), "4567");
    EXPECT_EQ(readFrom(ranges, 4, 4), "4567");
    EXPECT_EQ(readFrom(ranges, 0, 4), "0123");
    EXPECT_EQ(file.bytesRead(), 12u);
}

// The check's reading of a map and the plan's share the header and three lumps: through the
// ranges remembered, both cost what the plan's reading alone does.
TEST(RememberedRangesTest, TheCheckAndThePlanReadAMapOnce) {
    const std::string map = testing::mapGeometryBytes(testing::planTestMap());
    BytesFile alone(map);
    const MapGeometry expected = readMapGeometry(alone);
    BytesFile file(map);
    RememberedRanges ranges(file);
    EXPECT_TRUE(readMapFile(ranges).errors.empty());
    ranges.stopRemembering();
    const MapGeometry geometry = readMapGeometry(ranges);
    EXPECT_EQ(geometry.entities, expected.entities);
    EXPECT_EQ(geometry.faces.size(), expected.faces.size());
    EXPECT_EQ(file.bytesRead(), alone.bytesRead());
}

} // namespace
} // namespace rotaplan
