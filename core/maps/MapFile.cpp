/*
 * Reads a GoldSrc BSP file's header and three of its lumps (the entity text, the texture directory
 * and the model count), turning every fault the engine would stop on into a message in
 * MapFileContents.errors. readMapFile reads the header once and checks its version. It measures
 * each lump's offset and length against the real file size and marks only the lumps that pass as
 * sound, and only sound lumps are read. readTextures reads through TexturesLump, which keeps a
 * small lump in memory and reads a large one range by range, and embeddedPastLump measures each
 * embedded texture against the lump. prefetchMapFile asks ahead for the ranges readMapFile will
 * read.
 */
#include "core/maps/MapFile.h"

#include "core/maps/AnimatedTextures.h"
#include "core/maps/LittleEndian.h"
#include "core/text/ShownText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace rotaplan {

namespace {

// Fifteen lumps, each given in the header by an offset and a length.
constexpr std::size_t kLumpCount = 15;
// A 4-byte version, then 8 bytes per lump: 4 + 15 x 8 = 124 bytes.
constexpr std::size_t kHeaderSize = 4 + kLumpCount * 8;
// Indexes into the header's lump table and into kLumps, which list the lumps in the same order.
constexpr std::size_t kEntitiesLump = 0;
constexpr std::size_t kTexturesLump = 2;
constexpr std::size_t kModelsLump = 14;
constexpr std::size_t kTextureEntrySize = 40; // name[16], width, height, four mip offsets
// A textures lump up to this size is read in one go; a larger one holds the pixels of its
// textures, and only its directory and entries are read.
constexpr std::uint64_t kWholeTexturesLump = 64 * 1024;

// A lump's name for messages and the size of one of its records. A lump's length must be a whole
// number of records, and a size of 1 accepts any length.
struct LumpKind {
    const char* name;
    std::uint32_t recordSize;
};

// In the header's order, so entry i describes the lump at header offset 4 + i x 8.
constexpr std::array<LumpKind, kLumpCount> kLumps = {{{"entities", 1},
                                                      {"planes", 20},
                                                      {"textures", 1},
                                                      {"vertexes", 12},
                                                      {"visibility", 1},
                                                      {"nodes", 24},
                                                      {"texinfo", 40},
                                                      {"faces", 20},
                                                      {"lighting", 1},
                                                      {"clipnodes", 8},
                                                      {"leafs", 28},
                                                      {"marksurfaces", 2},
                                                      {"edges", 4},
                                                      {"surfedges", 4},
                                                      {"models", kModelRecordSize}}};

// The string is shrunk to what the read returned, so it is shorter than asked when the file ends
// first; callers compare its size where that matters.
std::string readExactly(FileRanges& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    bytes.resize(file.read(offset, bytes.data(), size));
    return bytes;
}

// Called only with the first four bytes of a header, so front() always has a character. The fixed
// starts are tested before the version, so the version 29 message applies only when the start is
// none of them.
std::string wrongVersion(std::string_view start, std::int32_t version) {
    const std::string engine = ": the server stops (\"has wrong version number (" +
                               std::to_string(version) + " should be 30)\")";
    const std::string shown = "(it starts '" + shownText(start) + "')";
    if (start == "VBSP")
        return "not a GoldSrc map: a Source engine map " + shown + engine;
    if (start == "IBSP")
        return "not a GoldSrc map: a Quake II or Quake III map " + shown + engine;
    if (start.front() == '<')
        return "not a GoldSrc map: an HTML page " + shown + engine;
    if (version == 29)
        return "a Quake-era map (BSP version 29): a stock server's check refuses it (\"Couldn't "
               "CRC server map\")";
    return "not a GoldSrc map: BSP version " + std::to_string(version) + engine;
}

// sound turns true only for an empty lump or one that fits inside the file with a whole number of
// records, and only a sound lump is read.
struct Lump {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool sound = false;
};

// The textures lump's bytes, read whole when small, a range at a time when large.
class TexturesLump {
public:
    // A lump of at most 64 KiB is read whole once, here. A larger one stays in the file, and each
    // bytes() call reads its own range.
    TexturesLump(FileRanges& file, const Lump& lump) : file_(file), lump_(lump) {
        if (lump.length <= kWholeTexturesLump)
            whole_ = readExactly(file, lump.offset, static_cast<std::size_t>(lump.length));
    }

    // `size` bytes at `at`, which the caller has measured against the lump.
    std::string bytes(std::uint64_t at, std::size_t size) {
        // The same size test as the constructor picks the kept copy or a fresh read. The caller
        // keeps `at` inside the lump, since substr of the kept copy needs it there.
        if (lump_.length <= kWholeTexturesLump)
            return whole_.substr(static_cast<std::size_t>(at), size);
        return readExactly(file_, lump_.offset + at, size);
    }

private:
    FileRanges& file_;
    const Lump& lump_;
    std::string whole_;
};

// The bytes an embedded texture takes from its entry on (Mod_LoadTextures): the entry, the four
// mip levels, then a palette count and three bytes per colour; nothing when they run past the
// lump, as the message for it.
std::string embeddedPastLump(TexturesLump& bytes, const Lump& lump, std::uint64_t at,
                             const MapTexture& texture) {
    // Sides above 65536 are not measured: the message then says "more" rather than a count, and
    // the product below stays far from overflowing.
    constexpr std::uint64_t kLargestSide = 1 << 16;
    // The caller has checked that the 40-byte entry at `at` lies inside the lump, so this
    // subtraction can't wrap.
    const std::uint64_t left = lump.length - at;
    std::uint64_t size = 0;
    if (texture.width <= kLargestSide && texture.height <= kLargestSide) {
        // The four mips take w*h, w*h/4, w*h/16 and w*h/64 bytes, 85*w*h/64 in all, and 2 more
        // hold the palette count. For 64x64 that is 40 + 5440 + 2 = 5482; both sides are multiples
        // of 16 here, so the division is exact.
        size = kTextureEntrySize + 85 * std::uint64_t{texture.width} * texture.height / 64 + 2;
        if (size <= left) {
            // The count is the last two bytes just measured, read only once they are known to lie
            // in the lump.
            const std::string count = bytes.bytes(at + size - 2, 2);
            // Three bytes per colour, little-endian count: with 256 colours the 64x64 example
            // needs 5482 + 768 = 6250 bytes.
            size += 3 * (static_cast<unsigned char>(count[0]) |
                         std::uint64_t{static_cast<unsigned char>(count[1])} << 8);
            if (size <= left)
                return {};
        }
    }
    return "texture '" + shownText(texture.name) + "' (" + std::to_string(texture.width) + "x" +
           std::to_string(texture.height) + ") runs past the textures lump: its pixels and " +
           "palette need " + (size == 0 ? std::string("more") : std::to_string(size)) +
           " bytes from " + std::to_string(at) + ", the lump ends at " +
           std::to_string(lump.length) + ": the server reads whatever follows as its pixels";
}

// The lump is a count, then one signed offset per texture from the lump's start, each pointing at
// a 40-byte entry. Textures are appended in directory order; an offset of -1 or one outside the
// lump adds none.
void readTextures(FileRanges& file, const Lump& lump, MapFileContents& contents) {
    // An empty lump holds no count and means no textures.
    if (lump.length == 0)
        return;
    if (lump.length < 4) {
        contents.errors.push_back("the textures lump is cut short: " + std::to_string(lump.length) +
                                  " bytes, no room for its count");
        return;
    }
    TexturesLump bytes(file, lump);
    const std::int32_t count = signed32(bytes.bytes(0, 4), 0);
    // Each offset takes 4 bytes after the count, so a 20-byte lump lists at most 4. Checking the
    // claimed count first keeps the directory read inside the lump.
    const std::uint64_t room = (lump.length - 4) / 4;
    if (count < 0 || static_cast<std::uint64_t>(count) > room) {
        contents.errors.push_back("the textures lump is cut short: it claims " +
                                  std::to_string(count) + " textures, its " +
                                  std::to_string(lump.length) + " bytes list at most " +
                                  std::to_string(room));
        return;
    }
    const auto entries = static_cast<std::size_t>(count);
    const std::string directory = bytes.bytes(4, entries * 4);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::int32_t offset = signed32(directory, i * 4);
        // A texture the compiler did not find.
        if (offset == -1)
            continue;
        // The whole 40-byte entry must lie in the lump; the 64-bit sum can't wrap.
        if (offset < 0 || static_cast<std::uint64_t>(offset) + kTextureEntrySize > lump.length) {
            contents.errors.push_back(
                "texture " + std::to_string(i) + " lies outside the textures lump (at " +
                std::to_string(offset) + " of its " + std::to_string(lump.length) + " bytes)");
            continue;
        }
        const auto at = static_cast<std::uint64_t>(offset);
        const std::string entry = bytes.bytes(at, kTextureEntrySize);
        MapTexture texture;
        // The 16-byte name field ends at its first NUL, or at 16 characters without one.
        texture.name = entry.substr(0, std::min(entry.find('\0'), std::size_t{16}));
        texture.width = littleEndian32(entry, 16);
        texture.height = littleEndian32(entry, 20);
        // A first mip offset of 0 means the pixels are not in the map.
        texture.fromWad = littleEndian32(entry, 24) == 0;
        // Only a 16-aligned embedded texture is measured for its pixels. A misaligned or
        // overrunning texture is still added to textures below.
        if (texture.width % 16 != 0 || texture.height % 16 != 0) {
            const std::string name = shownText(texture.name);
            contents.errors.push_back("texture '" + name + "' is " + std::to_string(texture.width) +
                                      "x" + std::to_string(texture.height) +
                                      ", not a multiple of 16: the server stops (\"Texture " +
                                      name + " is not 16 aligned\")");
        } else if (!texture.fromWad) {
            if (std::string past = embeddedPastLump(bytes, lump, at, texture); !past.empty())
                contents.errors.push_back(std::move(past));
        }
        contents.textures.push_back(std::move(texture));
    }
    // Checked once over every texture read, after the loop.
    if (std::string animation = animationError(contents.textures); !animation.empty())
        contents.errors.push_back(std::move(animation));
}

} // namespace

// The header checks stop at the first fault, which becomes the only message: an empty file, fewer
// than 4 bytes, a wrong version, less than 124 bytes. Past the header, a lump fault is recorded
// and only that lump is left unread, so several messages can come back.
MapFileContents readMapFile(FileRanges& file) {
    MapFileContents contents;
    const std::uint64_t size = file.size();
    if (size == 0) {
        contents.errors.push_back("not a GoldSrc map: the file is empty");
        return contents;
    }
    // At most the 124 header bytes, fewer when the file is smaller; the sizes are compared below.
    const std::string header =
        readExactly(file, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderSize)));
    if (header.size() < 4) {
        contents.errors.push_back("not a GoldSrc map: cut short at " +
                                  std::to_string(header.size()) +
                                  " bytes, before the end of its version number");
        return contents;
    }
    // The version is checked before the full header size, so a short file of another kind still
    // gets the message that names it.
    if (const std::int32_t version = signed32(header, 0); version != kMapVersion) {
        contents.errors.push_back(wrongVersion(std::string_view(header).substr(0, 4), version));
        return contents;
    }
    if (header.size() < kHeaderSize) {
        contents.errors.push_back("cut short: " + std::to_string(header.size()) +
                                  " bytes, less than the " + std::to_string(kHeaderSize) +
                                  " of a map's header");
        return contents;
    }
    std::array<Lump, kLumpCount> lumps;
    for (std::size_t i = 0; i < kLumpCount; ++i) {
        const std::int32_t offset = signed32(header, 4 + i * 8);
        const std::int32_t length = signed32(header, 8 + i * 8);
        const std::string name = std::string("the ") + kLumps[i].name + " lump";
        // The engine never reads an empty lump, wherever it is said to lie.
        if (length == 0) {
            // sound with offset and length left at 0: an empty entities lump still sets
            // entitiesRead, as an empty string.
            lumps[i].sound = true;
            continue;
        }
        // The engine takes room for a lump before it reads it: one too large stops it first.
        if (static_cast<std::uint64_t>(length) > kLargestLump) {
            contents.errors.push_back(name + " is " + std::to_string(length) +
                                      " bytes, more than the " +
                                      std::to_string(kLargestLump >> 20) +
                                      " MB a server's memory can hold: the server stops");
            // The lump keeps its default, not sound, so it is never read.
            continue;
        }
        // Offset and length are widened to 64 bits so their sum can't wrap.
        if (offset < 0 || length < 0 ||
            static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) > size) {
            contents.errors.push_back("cut short: " + name + " (" + std::to_string(length) +
                                      " bytes at " + std::to_string(offset) +
                                      ") runs past the file's end at " + std::to_string(size));
            continue;
        }
        lumps[i] = {static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(length), true};
        // A 130-byte models lump fails here, since 130 is no multiple of 64; a 20-byte size does
        // the same for planes.
        if (lumps[i].length % kLumps[i].recordSize != 0) {
            contents.errors.push_back(name + "'s " + std::to_string(length) +
                                      " bytes are no whole number of its " +
                                      std::to_string(kLumps[i].recordSize) +
                                      "-byte records: the server stops (\"funny lump size\")");
            // Marked not sound again, so a lump of broken records is not read.
            lumps[i].sound = false;
        }
    }
    if (const Lump& lump = lumps[kEntitiesLump]; lump.sound) {
        contents.entitiesRead = true;
        contents.entities = readExactly(file, lump.offset, static_cast<std::size_t>(lump.length));
        // The text ends at its first NUL; without one, the whole lump is kept.
        contents.entities.resize(std::min(contents.entities.find('\0'), contents.entities.size()));
    }
    if (const Lump& lump = lumps[kTexturesLump]; lump.sound)
        readTextures(file, lump, contents);
    if (const Lump& lump = lumps[kModelsLump]; lump.sound)
        contents.models = lump.length / kModelRecordSize;
    return contents;
}

// Reads the header now and, when it is whole and of version 30, asks the file to prefetch the
// entities, textures and models ranges. Offsets are read unsigned here. Each range is cut at the
// file's end and at 16 x 64 KiB = 1 MiB, so only the start of a larger textures lump is
// prefetched.
void prefetchMapFile(FileRanges& file) {
    const std::uint64_t size = file.size();
    const std::string header =
        readExactly(file, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderSize)));
    // A file that readMapFile refuses at its header gets no prefetch.
    if (header.size() < kHeaderSize || signed32(header, 0) != kMapVersion)
        return;
    for (const std::size_t lump : {kEntitiesLump, kTexturesLump, kModelsLump}) {
        const std::uint64_t offset = littleEndian32(header, 4 + lump * 8);
        const std::uint64_t length = littleEndian32(header, 8 + lump * 8);
        if (offset < size && length <= kLargestLump)
            file.prefetch(offset, std::min({length, size - offset, kWholeTexturesLump * 16}));
    }
}

} // namespace rotaplan
