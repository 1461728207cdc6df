#pragma once

#include "core/folders/FileRanges.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace rotaplan {

// What a map file holds for its plan and its facts: the entity text, the models' boxes and the
// faces with their corners and texture names. Only the header and the lumps these come from are
// read (entities, textures' names, vertices, texinfo, faces, edges, surfedges, models), and
// never a byte outside the file: each lump is measured against the file's real size before it
// is read, and nothing is allocated for more records than its bytes hold.

struct MapVector {
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const MapVector&) const = default;
};

struct MapBox {
    MapVector mins;
    MapVector maxs;

    bool operator==(const MapBox&) const = default;
};

struct MapModel {
    MapBox bounds;
    MapVector origin;
    std::uint32_t firstFace = 0;
    std::uint32_t faceCount = 0;
};

struct MapFace {
    std::uint32_t firstEdge = 0; // into the surfedges
    std::uint32_t edgeCount = 0;
    std::uint32_t texinfo = 0;
};

struct MapEdge {
    std::uint16_t from = 0;
    std::uint16_t to = 0;
};

inline constexpr std::uint32_t kNoTexture = std::numeric_limits<std::uint32_t>::max();

struct MapGeometry {
    std::uint64_t fileSize = 0;
    std::int32_t version = 0;
    // What could not be read, one line each: with a header that isn't sound, the only one and
    // nothing else is read. A lump that can't be read leaves its part empty, and any fault in
    // the faces' lumps or in what they point to leaves every one of them empty: the map can't
    // be drawn, but its entities and models may still tell its facts.
    std::vector<std::string> problems;

    std::string entities;         // up to its NUL
    std::vector<MapModel> models; // the world first
    std::vector<MapVector> vertices;
    std::vector<MapEdge> edges;
    // An edge's number, negative for the edge walked from its end to its start.
    std::vector<std::int32_t> surfedges;
    std::vector<MapFace> faces;
    // Each texinfo's texture: an index into textureNames, or kNoTexture in a map without any.
    std::vector<std::uint32_t> texinfoTextures;
    // As the textures lump lists them; empty for one the compiler did not find.
    std::vector<std::string> textureNames;

    // The corner a face's edge `i` starts at; the faces' numbers have all been checked.
    const MapVector& corner(const MapFace& face, std::uint32_t i) const {
        const std::int32_t edge = surfedges[face.firstEdge + i];
        return edge >= 0 ? vertices[edges[static_cast<std::uint32_t>(edge)].from]
                         : vertices[edges[static_cast<std::uint32_t>(-edge)].to];
    }
};

// Throws what the file's reads throw.
MapGeometry readMapGeometry(FileRanges& file);

} // namespace rotaplan
