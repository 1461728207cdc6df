/*
 * Checks readMapGeometry, which returns a map's models, faces, edges, surfedges, vertices, texture
 * names and entities, against the writer's plan map. Faults are made by patching one 32-bit field
 * in a lump or in the header. Each fault must yield exactly its problems, drop all face data and
 * zero every model's face count while the entities and models stay readable. BytesFile counts
 * bytes read and flags reads outside its data, and ShrunkFile reports a larger size than it holds,
 * so tests can check that the reader notices a short read and refuses a lump too large for any map
 * even when the claimed size would hold it.
 */
#include "core/maps/MapGeometry.h"

#include "tests/support/BytesFile.h"
#include "tests/support/SamplePlanMaps.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::BytesFile;
using testing::lumpOffset;
using testing::mapGeometryBytes;
using testing::planTestMap;
using testing::putLittleEndian32;

// Built once; every patched case starts from a copy of it.
const std::string kPlanMap = mapGeometryBytes(planTestMap());

// The header's field for a lump's offset (0) or length (1).
std::size_t lumpField(int lump, int field) {
    // Lump 13's offset lies at 4 + 8 * 13 = 108.
    return 4 + 8 * static_cast<std::size_t>(lump) + 4 * static_cast<std::size_t>(field);
}

// The plan map with 32 bits at `at` into a lump (or into the header, for lump -1) changed.
std::string patched(int lump, std::size_t at, std::uint32_t value) {
    std::string bytes = kPlanMap;
    // lumpOffset reads the lump's offset from the header, so `at` counts from the lump's start;
    // for lump -1 it counts from byte 0.
    putLittleEndian32(bytes, (lump < 0 ? 0 : lumpOffset(bytes, lump)) + at, value);
    return bytes;
}

// A file that claims more bytes than it gives: one that shrank after it was opened.
class ShrunkFile : public BytesFile {
public:
    // Only size() changes, so checks against the size pass while the reads themselves run out of
    // bytes.
    ShrunkFile(std::string_view bytes, std::uint64_t claimed)
        : BytesFile(bytes), claimed_(claimed) {}
    std::uint64_t size() const override { return claimed_; }

private:
    // The size reported, which may exceed the bytes held.
    std::uint64_t claimed_;
};

TEST(MapGeometryTest, ReadsTheFacesOfEachModel) {
    BytesFile file(kPlanMap);
    const MapGeometry map = readMapGeometry(file);
    EXPECT_EQ(map.problems, std::vector<std::string>{});
    EXPECT_EQ(map.fileSize, kPlanMap.size());
    EXPECT_EQ(map.version, 30);
    // The world: the floor, the crate's six faces, the pool, the sky's two, the clip's, the
    // trigger's; then the bomb site's and the buy zone's boxes.
    ASSERT_EQ(map.models.size(), 3u);
    // The 24 faces have four edges each, giving 24 * 4 = 96 surfedges; model 1 holds the 6 faces
    // from 12 and model 2 the 6 from 18.
    EXPECT_EQ(map.models[0].faceCount, 12u);
    EXPECT_EQ(map.models[1].firstFace, 12u);
    EXPECT_EQ(map.models[2].faceCount, 6u);
    EXPECT_EQ(map.faces.size(), 24u);
    EXPECT_EQ(map.vertices.size(), 96u);
    EXPECT_EQ(map.edges.size(), 97u);
    EXPECT_EQ(map.surfedges.size(), 96u);
    EXPECT_EQ(map.textureNames,
              (std::vector<std::string>{"floor", "crate", "!water", "sky", "CLIP", "aaatrigger"}));
    EXPECT_EQ(map.models[0].bounds, (MapBox{{-1024, -512, -64}, {1024, 512, 256}}));
    EXPECT_EQ(map.models[1].bounds, (MapBox{{-768, 128, 0}, {-512, 384, 96}}));
    EXPECT_TRUE(map.entities.starts_with("{\n\"classname\" \"worldspawn\""));

    // The crate's top, its edges walked one way and the other.
    const MapFace& top = map.faces[1];
    // texinfoTextures maps a face's texinfo to an index in textureNames.
    EXPECT_EQ(map.textureNames[map.texinfoTextures[top.texinfo]], "crate");
    std::vector<MapVector> corners;
    // corner(top, i) follows the face's i-th surfedge; the corners must come back in the order
    // written, whichever way each edge is walked.
    for (std::uint32_t i = 0; i < top.edgeCount; ++i)
        corners.push_back(map.corner(top, i));
    EXPECT_EQ(corners, (std::vector<MapVector>{
                           {256, -256, 128}, {256, 256, 128}, {768, 256, 128}, {768, -256, 128}}));
    EXPECT_FALSE(file.askedOutside());
}

// Records patched below: a face is 20 bytes, its first surfedge at 4 and, at 8, a 16-bit edge
// count beside a 16-bit texinfo, so 0x00090004 gives 4 edges and texinfo 9 and 0x0000FFFF gives -1
// edges. An edge holds two 16-bit vertex indexes, the second at 2. A texinfo's texture index lies
// at 32 of its 40 bytes, a model's face count at 60 of its 64.
struct FaultCase {
    const char* name;
    std::string bytes;
    // A surfedge of 0x80000000 is -2147483648, which can't be negated in 32 bits. The 268-byte
    // textures lump lists at most (268 - 4) / 4 = 66 offsets. A cut 8 bytes into the edges lump
    // leaves three lumps short, the models lump among them.
    std::vector<std::string> problems;
};

// Each fault leaves the faces out and keeps the entities and models where they can be read.
const FaultCase kFaultCases[] = {
    {"an edge past the vertices",
     patched(12, 4 * 7 + 2, 60000),
     {"edge 7 names vertex 60000 of 96"}},
    {"a surfedge past the edges", patched(13, 4 * 3, 97), {"surfedge 3 names edge 97 of 97"}},
    {"a surfedge walked backwards past the edges",
     patched(13, 4 * 5, static_cast<std::uint32_t>(-97)),
     {"surfedge 5 names edge -97 of 97"}},
    {"a surfedge that can't be turned around",
     patched(13, 0, 0x80000000u),
     {"surfedge 0 names edge -2147483648 of 97"}},
    {"a face's edges past the surfedges",
     patched(7, 20 * 2 + 4, 0x7FFFFFF0u),
     {"face 2's 4 edges from surfedge 2147483632 run past the 96 surfedges"}},
    {"a face with fewer than no edges",
     patched(7, 20 * 0 + 8, 0x0000FFFFu),
     {"face 0's -1 edges from surfedge 0 run past the 96 surfedges"}},
    {"a face past the texinfo",
     patched(7, 20 * 4 + 8, 0x00090004u),
     {"face 4 names texinfo 9 of 6"}},
    {"a texinfo past the textures",
     patched(6, 40 * 1 + 32, 99),
     {"texinfo 1 names texture 99 of 6"}},
    {"a model's faces past the faces lump",
     patched(14, 64 * 2 + 60, 1000),
     {"model 2's 1000 faces from face 18 run past the 24 faces"}},
    {"a texture count past the lump",
     patched(2, 0, 0x7FFFFFFFu),
     {"the textures lump claims 2147483647 textures; its 268 bytes list at most 66"}},
    {"a texture outside the lump",
     patched(2, 4 + 4 * 2, 4000),
     {"texture 2 lies outside the textures lump"}},
    {"a lump past the file's end",
     patched(-1, lumpField(3, 1), 0x7FFFFFF0u),
     {"the vertices lump runs past the file's end"}},
    {"an offset below zero",
     patched(-1, lumpField(13, 0), 0xFFFFFFF0u),
     {"the surfedges lump runs past the file's end"}},
    {"records cut in the middle",
     patched(-1, lumpField(7, 1), 30),
     {"the faces lump's 30 bytes are no whole number of its 20-byte records"}},
    {"faces and edges cut off",
     kPlanMap.substr(0, lumpOffset(kPlanMap, 12) + 8),
     {"the models lump runs past the file's end", "the edges lump runs past the file's end",
      "the surfedges lump runs past the file's end"}},
};

TEST(MapGeometryTest, AFaultInTheFacesLumpsLeavesThemOutWithItsReason) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        BytesFile file(c.bytes);
        const MapGeometry map = readMapGeometry(file);
        EXPECT_EQ(map.problems, c.problems);
        // Face data goes as a whole, not in part, so no face can name an edge or texinfo that was
        // dropped.
        EXPECT_TRUE(map.faces.empty() && map.vertices.empty() && map.edges.empty() &&
                    map.surfedges.empty() && map.texinfoTextures.empty());
        for (const MapModel& model : map.models)
            EXPECT_EQ(model.faceCount, 0u);
        // Entities still read after any of these faults.
        EXPECT_FALSE(map.entities.empty());
        EXPECT_FALSE(file.askedOutside());
        // However large a patched count or length, no more than the file's bytes are read.
        EXPECT_LE(file.bytesRead(), c.bytes.size());
    }
}

// A file that is no map leaves every part empty and gives one problem, even when only its header
// is cut.
TEST(MapGeometryTest, AFileThatIsNoMapGivesOnlyItsReason) {
    // Version 29 is refused here with the rest.
    testing::MapDescription quake = {.version = 29};
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"cut in its version", std::string("\x1E\0", 2), "the file is cut short"},
        {"cut in its header", kPlanMap.substr(0, 100), "the file is cut short"},
        {"another version", testing::mapFileBytes(quake), "not a GoldSrc map (BSP version 29)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BytesFile file(c.bytes);
        const MapGeometry map = readMapGeometry(file);
        EXPECT_EQ(map.problems, std::vector<std::string>{c.problem});
        EXPECT_TRUE(map.entities.empty() && map.models.empty() && map.faces.empty());
    }
}

TEST(MapGeometryTest, AFileThatShrankWhileReadIsNoticed) {
    // The cut lands 8 bytes into the faces lump while the full size is claimed, so the size checks
    // pass and the faces read comes up short; Contains allows other problems beside it.
    const std::string bytes = kPlanMap.substr(0, lumpOffset(kPlanMap, 7) + 8);
    ShrunkFile file(bytes, kPlanMap.size());
    const MapGeometry map = readMapGeometry(file);
    EXPECT_THAT(map.problems, ::testing::Contains("the file ended while its faces lump was read"));
    EXPECT_TRUE(map.faces.empty());
}

TEST(MapGeometryTest, ALumpLargerThanAnyMapsIsNotRead) {
    // A file that says it holds a gigabyte, its vertices lump 100 MB of it.
    std::string bytes = patched(-1, lumpField(3, 1), 100 * 1024 * 1024);
    // The claimed gigabyte keeps the 100 MiB vertices lump inside the file, so only the limit on a
    // lump's size can refuse it.
    ShrunkFile file(bytes, 1024 * 1024 * 1024);
    const MapGeometry map = readMapGeometry(file);
    EXPECT_EQ(map.problems, std::vector<std::string>{
                                "the vertices lump's 104857600 bytes are more than any map's"});
    // Fewer bytes read than the file holds shows the lump was refused before it was read.
    EXPECT_LT(file.bytesRead(), bytes.size());
}

TEST(MapGeometryTest, ALargeTexturesLumpIsReadForItsNamesAlone) {
    // A floor whose texture's name lies at the end of a lump of 300 KB of pixels, beside one the
    // compiler did not find.
    testing::MapGeometryDescription description;
    description.models = {{{testing::floorFace(0, 0, 64, 64, 0)}}};
    std::string textures(300'000, '\0');
    // The lump claims two textures.
    putLittleEndian32(textures, 0, 2);
    // The first texture's name lies 40 bytes from the lump's end, past its pixels.
    putLittleEndian32(textures, 4, 299'960);
    // 0xFFFFFFFF reads as offset -1, the texture the compiler did not find, which comes back as an
    // empty name.
    putLittleEndian32(textures, 8, 0xFFFFFFFFu);
    textures.replace(299'960, 5, "floor");
    description.map.lumpBytes.push_back({2, textures});
    const std::string bytes = mapGeometryBytes(description);
    BytesFile file(bytes);
    const MapGeometry map = readMapGeometry(file);
    EXPECT_EQ(map.problems, std::vector<std::string>{});
    EXPECT_EQ(map.textureNames, (std::vector<std::string>{"floor", ""}));
    // Under 2000 bytes read means only the count, the offsets and the name were read, not the 300
    // KB lump.
    EXPECT_LT(file.bytesRead(), 2'000u);
}

TEST(MapGeometryTest, ThePlansFuzzSeedsAreTheWritersOwn) {
    // scripts/make-sample-files.sh writes them again after a change to the writer.
    const std::string corpus = ROTAPLAN_EXAMPLES_DIR "/../fuzz/corpus/fuzz_map_plan/";
    for (const auto& [name, bytes] : testing::mapPlanFuzzSeeds()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testing::readBytes(corpus + name), bytes);
    }
}

} // namespace
} // namespace rotaplan
