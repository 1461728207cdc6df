#pragma once

#include "tests/support/MapFileWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace rotaplan::testing {

// A map file with faces: the models' faces, each a polygon of corners with a texture, written
// into the vertices, edges, surfedges, faces, texinfo, textures and models lumps as a compiler
// writes them. Every other edge is walked backwards, as a compiler shares an edge between two
// faces.

using Corner = std::array<float, 3>;

struct GeometryFace {
    // Clockwise as seen from the side the face looks to, as the compilers wind them.
    std::vector<Corner> corners;
    std::string texture = "floor";
};

struct GeometryModel {
    std::vector<GeometryFace> faces;
};

struct MapGeometryDescription {
    // The entities and anything else of the file; its textures and models are made from the
    // models below.
    MapDescription map = {};
    std::vector<GeometryModel> models = {}; // the world first
};

// A rectangle at height z that looks up.
inline GeometryFace floorFace(float x0, float y0, float x1, float y1, float z,
                              std::string texture = "floor") {
    return {{{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}}, std::move(texture)};
}

// A rectangle at height z that looks down.
inline GeometryFace ceilingFace(float x0, float y0, float x1, float y1, float z,
                                std::string texture = "floor") {
    return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, std::move(texture)};
}

// The six faces of a box, looking out.
inline std::vector<GeometryFace> boxFaces(Corner mins, Corner maxs, const std::string& texture) {
    const auto [x0, y0, z0] = mins;
    const auto [x1, y1, z1] = maxs;
    return {
        floorFace(x0, y0, x1, y1, z1, texture),
        ceilingFace(x0, y0, x1, y1, z0, texture),
        {{{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}}, texture}, // south
        {{{x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {x0, y1, z0}}, texture}, // north
        {{{x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}}, texture}, // west
        {{{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}, texture}, // east
    };
}

inline void putFloat(std::string& bytes, std::size_t at, float value) {
    putLittleEndian32(bytes, at, std::bit_cast<std::uint32_t>(value));
}

inline void putLittleEndian16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

inline std::string mapGeometryBytes(const MapGeometryDescription& description) {
    MapDescription map = description.map;
    map.textures.clear();
    std::vector<std::string> textures;
    std::string vertices, edges(4, '\0'), surfedges, faces, models;
    // Edge 0 stands for nothing: a surfedge of 0 could not say which way it is walked.
    std::uint32_t edgeCount = 1, vertexCount = 0;
    std::uint32_t faceCount = 0;
    for (const GeometryModel& model : description.models) {
        Corner mins = {1e30f, 1e30f, 1e30f}, maxs = {-1e30f, -1e30f, -1e30f};
        const std::uint32_t firstFace = faceCount;
        for (const GeometryFace& face : model.faces) {
            auto known = std::find(textures.begin(), textures.end(), face.texture);
            if (known == textures.end())
                known = textures.insert(textures.end(), face.texture);
            const std::uint32_t firstVertex = vertexCount;
            const auto corners = static_cast<std::uint32_t>(face.corners.size());
            for (const Corner& corner : face.corners) {
                std::string vertex(12, '\0');
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    putFloat(vertex, axis * 4, corner[axis]);
                    mins[axis] = std::min(mins[axis], corner[axis]);
                    maxs[axis] = std::max(maxs[axis], corner[axis]);
                }
                vertices += vertex;
                ++vertexCount;
            }
            std::string faceBytes(20, '\0');
            putLittleEndian32(faceBytes, 4, static_cast<std::uint32_t>(surfedges.size() / 4));
            putLittleEndian16(faceBytes, 8, static_cast<std::uint16_t>(corners));
            putLittleEndian16(faceBytes, 10, static_cast<std::uint16_t>(known - textures.begin()));
            putLittleEndian32(faceBytes, 16, 0xFFFFFFFFu); // no light
            faces += faceBytes;
            ++faceCount;
            for (std::uint32_t i = 0; i < corners; ++i) {
                const auto from = static_cast<std::uint16_t>(firstVertex + i);
                const auto to = static_cast<std::uint16_t>(firstVertex + (i + 1) % corners);
                const bool backwards = i % 2 == 1;
                std::string edge(4, '\0');
                putLittleEndian16(edge, 0, backwards ? to : from);
                putLittleEndian16(edge, 2, backwards ? from : to);
                edges += edge;
                std::string surfedge(4, '\0');
                putLittleEndian32(
                    surfedge, 0,
                    backwards ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(edgeCount))
                              : edgeCount);
                surfedges += surfedge;
                ++edgeCount;
            }
        }
        std::string modelBytes(64, '\0');
        for (std::size_t axis = 0; axis < 3; ++axis) {
            putFloat(modelBytes, axis * 4, model.faces.empty() ? 0 : mins[axis]);
            putFloat(modelBytes, 12 + axis * 4, model.faces.empty() ? 0 : maxs[axis]);
        }
        putLittleEndian32(modelBytes, 56, firstFace);
        putLittleEndian32(modelBytes, 60, faceCount - firstFace);
        models += modelBytes;
    }
    // A texinfo for each texture, in the same order.
    std::string texinfo;
    for (std::size_t i = 0; i < textures.size(); ++i) {
        std::string info(40, '\0');
        putLittleEndian32(info, 32, static_cast<std::uint32_t>(i));
        texinfo += info;
        map.textures.push_back({textures[i], 64, 64, true, false});
    }
    map.models = static_cast<std::uint32_t>(description.models.size());
    map.lumpBytes.insert(
        map.lumpBytes.begin(),
        {{3, vertices}, {6, texinfo}, {7, faces}, {12, edges}, {13, surfedges}, {14, models}});
    return mapFileBytes(map);
}

// Where a lump lies in a map file's bytes, as its header says.
inline std::uint32_t lumpOffset(const std::string& bytes, int lump) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 |
                static_cast<unsigned char>(bytes[4 + 8 * static_cast<std::size_t>(lump) + i]);
    return value;
}

} // namespace rotaplan::testing
