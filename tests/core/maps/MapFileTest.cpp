/*
 * Checks readMapFile against map bytes built by the test writer. A table of whole files, some
 * patched at one header or lump field, pairs each with the exact error list the reader must give.
 * Other tests check the entities, textures and model count it returns and how few bytes it reads.
 * BytesFile serves the bytes, counts those read and records any request outside them, so the tests
 * can hold the reader inside the file whatever its lengths and offsets claim. The last test holds
 * the checked-in sample maps and fuzz seeds to the writer's present output.
 */
#include "core/maps/MapFile.h"

#include "tests/support/BytesFile.h"
#include "tests/support/MapFileWriter.h"
#include "tests/support/SampleMapFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rotaplan {
namespace {

using testing::BytesFile;
using testing::MapDescription;
using testing::mapFileBytes;
using testing::putLittleEndian32;
using namespace std::string_literals;

// The header's field for a lump's offset (0) or length (1).
std::size_t lumpField(int lump, int field) {
    // The header is a 4-byte version, then an offset and a length of 4 bytes each per lump; lump
    // 14's length lies at 4 + 112 + 4 = 120, and the header ends at 124.
    return 4 + 8 * static_cast<std::size_t>(lump) + 4 * static_cast<std::size_t>(field);
}

// The bytes come by value, so each case patches its own copy and kClean and kTextured stay as the
// writer made them.
std::string patched(std::string bytes, std::size_t at, std::uint32_t value) {
    putLittleEndian32(bytes, at, value);
    return bytes;
}

// Only the version differs from the writer's default map, so the version check alone decides the
// errors.
std::string withVersion(std::int32_t version) {
    MapDescription map;
    map.version = version;
    return mapFileBytes(map);
}

// kClean reads with no errors; kTextured adds one 64x32 texture so the textures lump has an entry
// whose count and offset can be patched.
const std::string kClean = mapFileBytes({});
const std::string kTextured = mapFileBytes({.textures = {{"wall", 64, 32, true, false}}});
// The textures lump holds a count and one offset before its first entry.
const std::size_t kTexturesStart = 124 + 32; // the header, then the entity text
// errors holds every expected message in order; an empty list means the file must read with none.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> errors;
};

// Patched values are written unsigned and read as signed, so 0xFFFFFFF0 is an offset of -16 and
// 0x80000000 a count of -2147483648. An empty lump gives no error wherever its offset points, but
// a 24-byte one at -16 does. Three 64-byte models make a 192-byte lump at 156, which the cut at
// 268 ends inside. kTextured's 48-byte textures lump has room for (48 - 4) / 4 = 11 offsets after
// its count. Each texture with a side that is no multiple of 16 gets its own message, in order,
// while 64x32 passes.
const ReadCase kReadCases[] = {
    {"a map", kClean, {}},
    {"empty", "", {"not a GoldSrc map: the file is empty"}},
    {"an HTML page",
     "<!DOCTYPE html><html>Not found</html>",
     {"not a GoldSrc map: an HTML page (it starts '<!DO'): the server stops (\"has wrong version "
      "number (1329865020 should be 30)\")"}},
    {"an HTML page without a doctype",
     "<html><body>502</body></html>",
     {"not a GoldSrc map: an HTML page (it starts '<htm'): the server stops (\"has wrong version "
      "number (1836345404 should be 30)\")"}},
    {"a Source map",
     "VBSP" + std::string(200, '\0'),
     {"not a GoldSrc map: a Source engine map (it starts 'VBSP'): the server stops (\"has wrong "
      "version number (1347633750 should be 30)\")"}},
    {"Quake",
     withVersion(29),
     {"a Quake-era map (BSP version 29): a stock server's check refuses it (\"Couldn't CRC "
      "server map\")"}},
    {"another version",
     withVersion(31),
     {"not a GoldSrc map: BSP version 31: the server stops (\"has wrong version number (31 "
      "should be 30)\")"}},
    {"cut in its version",
     "\x1E\0"s,
     {"not a GoldSrc map: cut short at 2 bytes, before the end of its version number"}},
    {"cut in its header",
     kClean.substr(0, 60),
     {"cut short: 60 bytes, less than the 124 of a map's header"}},
    {"cut in its models lump",
     mapFileBytes({.models = 3, .cutAt = 124 + 44 + 100}),
     {"cut short: the models lump (192 bytes at 156) runs past the file's end at 268"}},
    // Mod_LoadBrushModel's loaders never read an empty lump, wherever it is said to lie.
    {"an empty lump at an offset below zero", patched(kClean, lumpField(5, 0), 0xFFFFFFF0u), {}},
    {"an empty lump past the end", patched(kClean, lumpField(9, 0), 0x7FFFFFF0u), {}},
    {"a lump offset below zero",
     patched(mapFileBytes({.lumpLengths = {{5, 24}}}), lumpField(5, 0), 0xFFFFFFF0u),
     {"cut short: the nodes lump (24 bytes at -16) runs past the file's end at 244"}},
    {"a funny lump size",
     mapFileBytes({.lumpLengths = {{1, 30}, {7, 40}}}),
     {"the planes lump's 30 bytes are no whole number of its 20-byte records: the server stops "
      "(\"funny lump size\")"}},
    {"a funny models lump",
     patched(kClean, lumpField(14, 1), 63),
     {"the models lump's 63 bytes are no whole number of its 64-byte records: the server stops "
      "(\"funny lump size\")"}},
    {"textures not a multiple of 16",
     mapFileBytes({.textures = {{"wall", 64, 32, true, false},
                                {"door", 100, 64, true, false},
                                {"sky", 16, 8, false, false}}}),
     {"texture 'door' is 100x64, not a multiple of 16: the server stops (\"Texture door is not "
      "16 aligned\")",
      "texture 'sky' is 16x8, not a multiple of 16: the server stops (\"Texture sky is not 16 "
      "aligned\")"}},
    {"a texture the compiler did not find", mapFileBytes({.textures = {{.missing = true}}}), {}},
    {"a texture count past the lump",
     patched(kTextured, kTexturesStart, 1000),
     {"the textures lump is cut short: it claims 1000 textures, its 48 bytes list at most 11"}},
    {"a texture count below zero",
     patched(kTextured, kTexturesStart, 0x80000000u),
     {"the textures lump is cut short: it claims -2147483648 textures, its 48 bytes list at "
      "most 11"}},
    {"a texture past the lump",
     patched(kTextured, kTexturesStart + 4, 20),
     {"texture 0 lies outside the textures lump (at 20 of its 48 bytes)"}},
    {"a textures lump too short for its count",
     patched(kTextured, lumpField(2, 1), 3),
     {"the textures lump is cut short: 3 bytes, no room for its count"}},
};

// Every case must give exactly its error list, and none may make the reader ask for bytes outside
// the file.
TEST(MapFileTest, ReadsWhatStopsTheServer) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        BytesFile file(c.bytes);
        const MapFileContents contents = readMapFile(file);
        EXPECT_EQ(contents.errors, c.errors);
        EXPECT_FALSE(file.askedOutside());
    }
}

TEST(MapFileTest, GivesTheEntitiesTexturesAndModels) {
    const std::string entities = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"a.wad\"\n}\n";
    const std::string bytes = mapFileBytes({.entities = entities,
                                            .textures = {{"wall", 64, 32, true, false},
                                                         {.missing = true},
                                                         {"lava", 32, 32, false, false}},
                                            .models = 7});
    BytesFile file(bytes);
    const MapFileContents contents = readMapFile(file);
    EXPECT_EQ(contents.errors, std::vector<std::string>{});
    EXPECT_EQ(contents.entities, entities) << "up to the NUL";
    // The texture the writer marks missing is left out, so only the other two come back, each with
    // its name, size and first flag.
    EXPECT_EQ(contents.textures,
              (std::vector<MapTexture>{{"wall", 64, 32, true}, {"lava", 32, 32, false}}));
    // The count equals the seven models the writer put in.
    EXPECT_EQ(contents.models, 7u);
}

TEST(MapFileTest, ReadsOnlyTheHeaderAndItsThreeLumps) {
    // Large textures with their pixels, other lumps of a real map's size behind them.
    MapDescription map;
    map.entities = std::string(40 * 1024, ' ');
    map.textures = {{"big", 256, 256, false, false}, {"wall", 64, 64, false, false}};
    map.lumpLengths = {{1, 200'000}, {8, 400'000}};
    // The padding and the two large lumps lie past the three lumps the reader needs, so reading
    // any of them would break the bound below.
    map.paddedTo = 4 * 1024 * 1024;
    const std::string bytes = mapFileBytes(map);
    BytesFile file(bytes);
    const MapFileContents contents = readMapFile(file);
    EXPECT_EQ(contents.errors, std::vector<std::string>{});
    EXPECT_EQ(contents.textures.size(), 2u);
    // The bound allows the header, the entity text and 1024 bytes for texture names and offsets,
    // far less than the 256x256 texture's pixels or the 200 000- and 400 000-byte lumps.
    EXPECT_LT(file.bytesRead(), 124 + map.entities.size() + 1024) << "no pixels";
}

// 0x07FFFFF0 is 16 bytes under 128 MiB, so it fails only as cut short; 0x7FFFFFF0 is over that
// limit and gets the size error, which starts "the " rather than "cut short". Lumps 0, 2 and 14
// are the entities, textures and models, and no case may read more than the file holds.
TEST(MapFileTest, AllocatesNothingFromALengthPastTheFile) {
    // Lengths that claim up to the largest lump a server holds, or gigabytes past it, in a file
    // of a few hundred bytes.
    for (const auto& [length, error] :
         {std::pair{0x07FFFFF0u, "cut short: the "}, std::pair{0x7FFFFFF0u, "the "}}) {
        for (int lump : {0, 2, 14}) {
            SCOPED_TRACE(lump);
            const std::string bytes = patched(kTextured, lumpField(lump, 1), length);
            BytesFile file(bytes);
            const MapFileContents contents = readMapFile(file);
            ASSERT_EQ(contents.errors.size(), 1u);
            EXPECT_TRUE(contents.errors[0].starts_with(error)) << contents.errors[0];
            EXPECT_FALSE(file.askedOutside());
            EXPECT_LE(file.bytesRead(), kTextured.size());
        }
    }
    // The entities lump at 2147483632 bytes must get the exact size message; the heap BytesFile
    // lives only for this call.
    EXPECT_EQ(
        readMapFile(*std::make_unique<BytesFile>(patched(kTextured, lumpField(0, 1), 0x7FFFFFF0u)))
            .errors,
        std::vector<std::string>{"the entities lump is 2147483632 bytes, more than the 128 MB "
                                 "a server's memory can hold: the server stops"});
}

TEST(MapFileTest, TheSampleMapsAndSeedsAreTheWritersOwn) {
    // scripts/make-sample-files.sh writes them again after a change to the writer.
    const std::string examples = ROTAPLAN_EXAMPLES_DIR;
    for (const auto& [name, bytes] : testing::sampleMapFiles()) {
        SCOPED_TRACE(name);
        // Each sample map must match the writer's bytes exactly, so a writer change without
        // regenerated files fails here.
        EXPECT_EQ(testing::readBytes(examples + "/server/cstrike/maps/" + name), bytes);
    }
    for (const auto& [name, bytes] : testing::mapFuzzSeeds()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testing::readBytes(examples + "/../fuzz/corpus/fuzz_map_file/" + name), bytes);
    }
}

} // namespace
} // namespace rotaplan
