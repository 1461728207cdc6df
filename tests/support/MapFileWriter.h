#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rotaplan::testing {

// A GoldSrc map file described by what the check reads of it; the rest of its lumps are
// empty unless given a length.
struct MapDescription {
    struct Texture {
        std::string name = "wall";
        std::uint32_t width = 16;
        std::uint32_t height = 16;
        bool fromWad = true;  // otherwise its pixels follow it in the lump
        bool missing = false; // listed with offset -1, as a compiler lists a texture not found
    };

    std::int32_t version = 30;
    std::string entities = "{\n\"classname\" \"worldspawn\"\n}\n";
    std::vector<Texture> textures = {};
    std::uint32_t models = 1; // the world and its brush models
    // Other lumps by number, each with this many zero bytes.
    std::vector<std::pair<int, std::uint32_t>> lumpLengths = {};
    // The file ends here, whatever the header says.
    std::optional<std::size_t> cutAt = {};
    // The file's size after the lumps, as zero bytes (a large map's other lumps).
    std::size_t paddedTo = 0;
    // Lumps by number with these bytes, in place of what the fields above make of them.
    std::vector<std::pair<int, std::string>> lumpBytes = {};
};

// 256 colours, little-endian.
inline const std::string kPaletteCount("\0\1", 2);

inline void putLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The bytes of the file: the header, then each lump, four-byte aligned, in lump order.
inline std::string mapFileBytes(const MapDescription& map) {
    constexpr std::size_t kLumps = 15;
    std::vector<std::string> lumps(kLumps);
    lumps[0] = map.entities + '\0';
    if (!map.textures.empty()) {
        std::string& textures = lumps[2];
        textures.assign(4 + 4 * map.textures.size(), '\0');
        putLittleEndian32(textures, 0, static_cast<std::uint32_t>(map.textures.size()));
        for (std::size_t i = 0; i < map.textures.size(); ++i) {
            const MapDescription::Texture& texture = map.textures[i];
            if (texture.missing) {
                putLittleEndian32(textures, 4 + 4 * i, 0xFFFFFFFFu);
                continue;
            }
            putLittleEndian32(textures, 4 + 4 * i, static_cast<std::uint32_t>(textures.size()));
            std::string entry(40, '\0');
            entry.replace(0, std::min<std::size_t>(texture.name.size(), 15), texture.name, 0, 15);
            putLittleEndian32(entry, 16, texture.width);
            putLittleEndian32(entry, 20, texture.height);
            std::string pixels;
            if (!texture.fromWad) {
                std::uint32_t mip = 40;
                for (std::size_t level = 0; level < 4; ++level) {
                    putLittleEndian32(entry, 24 + 4 * level, mip);
                    const std::uint32_t size = (texture.width >> level) * (texture.height >> level);
                    mip += size;
                    pixels.append(size, '\0');
                }
                // The palette: its count of colours, three bytes each, and two bytes to align.
                pixels += kPaletteCount;
                pixels.append(256 * 3 + 2, '\0');
            }
            textures += entry + pixels;
        }
    }
    lumps[14].assign(64 * std::size_t{map.models}, '\0');
    for (const auto& [lump, length] : map.lumpLengths)
        lumps[static_cast<std::size_t>(lump)].assign(length, '\0');
    for (const auto& [lump, bytes] : map.lumpBytes)
        lumps[static_cast<std::size_t>(lump)] = bytes;

    std::string bytes(4 + 8 * kLumps, '\0');
    putLittleEndian32(bytes, 0, static_cast<std::uint32_t>(map.version));
    for (std::size_t i = 0; i < kLumps; ++i) {
        putLittleEndian32(bytes, 4 + 8 * i, static_cast<std::uint32_t>(bytes.size()));
        putLittleEndian32(bytes, 8 + 8 * i, static_cast<std::uint32_t>(lumps[i].size()));
        bytes += lumps[i];
        bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    }
    if (bytes.size() < map.paddedTo)
        bytes.resize(map.paddedTo, '\0');
    if (map.cutAt)
        bytes.resize(*map.cutAt);
    return bytes;
}

// A WAD3 file's header and a directory of `entries` textures, each entry 32 bytes, right after it;
// the textures themselves are left out, as the check never reads them.
inline std::string wadBytes(std::uint32_t entries = 1) {
    std::string bytes = "WAD3" + std::string(8, '\0');
    putLittleEndian32(bytes, 4, entries);
    putLittleEndian32(bytes, 8, 12);
    return bytes + std::string(32 * std::size_t{entries}, '\0');
}

// The start of a studio model ("IDST", version 10) or a sprite ("IDSP", version 2), as far as
// the engine looks before it loads one.
inline std::string modelBytes() {
    std::string bytes = "IDST" + std::string(4, '\0');
    putLittleEndian32(bytes, 4, 10);
    return bytes + "model";
}

inline std::string spriteBytes() {
    std::string bytes = "IDSP" + std::string(4, '\0');
    putLittleEndian32(bytes, 4, 2);
    return bytes + "sprite";
}

} // namespace rotaplan::testing
