#include "core/maps/MapGeometry.h"

#include "core/maps/MapLumps.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace rotaplan {

namespace {

constexpr std::size_t kVertexSize = 12;
constexpr std::size_t kEdgeSize = 4;
constexpr std::size_t kSurfedgeSize = 4;
constexpr std::size_t kFaceSize = 20;
constexpr std::size_t kTexinfoSize = 40;
constexpr std::size_t kModelSize = 64;
constexpr std::size_t kTextureNameSize = 16;
// A textures lump up to this size is read in one go; a larger one holds the pixels of its
// textures, and only its directory and the names are read.
constexpr std::uint64_t kWholeTexturesLump = 64 * 1024;

float littleEndianFloat(std::string_view bytes, std::size_t at) {
    return std::bit_cast<float>(littleEndian32(bytes, at));
}

std::int32_t signed32(std::string_view bytes, std::size_t at) {
    return static_cast<std::int32_t>(littleEndian32(bytes, at));
}

std::int16_t signed16(std::string_view bytes, std::size_t at) {
    return static_cast<std::int16_t>(littleEndian16(bytes, at));
}

MapVector vectorAt(std::string_view bytes, std::size_t at) {
    return {littleEndianFloat(bytes, at), littleEndianFloat(bytes, at + 4),
            littleEndianFloat(bytes, at + 8)};
}

std::string count(std::int64_t n, const char* what) { return std::to_string(n) + " " + what; }

// A number the file holds as signed, shown as it holds it.
std::int64_t asSigned(std::uint32_t n) { return static_cast<std::int32_t>(n); }

// Reads the lumps the header places, noting each that can't be read.
class LumpReader {
public:
    LumpReader(FileRanges& file, const MapHeader& header, std::vector<std::string>& problems)
        : file_(file), header_(header), problems_(problems) {}

    // The lump's bytes, a whole number of records of `recordSize`; nothing, with a problem
    // noted, for one outside the file or of another length.
    std::optional<std::string> records(MapLump lump, const char* name, std::size_t recordSize) {
        const std::optional<LumpPlace>& place = header_.lump(lump);
        if (!place) {
            problems_.push_back(std::string("the ") + name + " lump runs past the file's end");
            return std::nullopt;
        }
        if (place->length % recordSize != 0) {
            problems_.push_back(std::string("the ") + name + " lump's " +
                                std::to_string(place->length) +
                                " bytes are no whole number of its " + std::to_string(recordSize) +
                                "-byte records");
            return std::nullopt;
        }
        return bytes(*place, 0, static_cast<std::size_t>(place->length), name);
    }

    // `size` bytes from `at` inside a lump, which the caller has measured against it; nothing
    // when the file ends before them.
    std::optional<std::string> bytes(const LumpPlace& place, std::uint64_t at, std::size_t size,
                                     const char* name) {
        std::string read = readFileBytes(file_, place.offset + at, size);
        if (read.size() == size)
            return read;
        problems_.push_back(std::string("the file ended while its ") + name + " lump was read");
        return std::nullopt;
    }

    void problem(std::string text) { problems_.push_back(std::move(text)); }
    const MapHeader& header() const { return header_; }

private:
    FileRanges& file_;
    const MapHeader& header_;
    std::vector<std::string>& problems_;
};

std::optional<std::vector<std::string>> readTextureNames(LumpReader& reader) {
    const std::optional<LumpPlace>& place = reader.header().lump(MapLump::Textures);
    if (!place) {
        reader.problem("the textures lump runs past the file's end");
        return std::nullopt;
    }
    std::vector<std::string> names;
    if (place->length == 0)
        return names;
    if (place->length < 4) {
        reader.problem("the textures lump has no room for its count");
        return std::nullopt;
    }
    std::string whole;
    if (place->length <= kWholeTexturesLump) {
        std::optional<std::string> bytes =
            reader.bytes(*place, 0, static_cast<std::size_t>(place->length), "textures");
        if (!bytes)
            return std::nullopt;
        whole = std::move(*bytes);
    }
    auto part = [&](std::uint64_t at, std::size_t size) -> std::optional<std::string> {
        if (!whole.empty())
            return whole.substr(static_cast<std::size_t>(at), size);
        return reader.bytes(*place, at, size, "textures");
    };
    const std::optional<std::string> countBytes = part(0, 4);
    if (!countBytes)
        return std::nullopt;
    const std::int32_t claimed = signed32(*countBytes, 0);
    const std::uint64_t room = (place->length - 4) / 4;
    if (claimed < 0 || static_cast<std::uint64_t>(claimed) > room) {
        reader.problem("the textures lump claims " + count(claimed, "textures") + "; its " +
                       std::to_string(place->length) + " bytes list at most " +
                       std::to_string(room));
        return std::nullopt;
    }
    const auto textures = static_cast<std::size_t>(claimed);
    const std::optional<std::string> directory = part(4, textures * 4);
    if (!directory)
        return std::nullopt;
    names.resize(textures);
    for (std::size_t i = 0; i < textures; ++i) {
        const std::int32_t offset = signed32(*directory, i * 4);
        // A texture the compiler did not find.
        if (offset == -1)
            continue;
        if (offset < 0 || static_cast<std::uint64_t>(offset) + kTextureNameSize > place->length) {
            reader.problem("texture " + std::to_string(i) + " lies outside the textures lump");
            return std::nullopt;
        }
        const std::optional<std::string> name =
            part(static_cast<std::uint64_t>(offset), kTextureNameSize);
        if (!name)
            return std::nullopt;
        names[i] = name->substr(0, name->find('\0'));
    }
    return names;
}

// The first number in the faces' lumps that points past what it names; empty when there is
// none.
std::string faultInFaces(const MapGeometry& map) {
    for (std::size_t i = 0; i < map.texinfoTextures.size(); ++i) {
        const std::uint32_t texture = map.texinfoTextures[i];
        if (texture != kNoTexture && texture >= map.textureNames.size())
            return "texinfo " + std::to_string(i) + " names texture " +
                   std::to_string(asSigned(texture)) + " of " +
                   std::to_string(map.textureNames.size());
    }
    for (std::size_t i = 0; i < map.edges.size(); ++i) {
        const MapEdge& edge = map.edges[i];
        if (std::max(edge.from, edge.to) >= map.vertices.size())
            return "edge " + std::to_string(i) + " names vertex " +
                   std::to_string(std::max(edge.from, edge.to)) + " of " +
                   std::to_string(map.vertices.size());
    }
    for (std::size_t i = 0; i < map.surfedges.size(); ++i) {
        const std::int64_t edge = map.surfedges[i];
        if (edge <= -static_cast<std::int64_t>(map.edges.size()) ||
            edge >= static_cast<std::int64_t>(map.edges.size()))
            return "surfedge " + std::to_string(i) + " names edge " + std::to_string(edge) +
                   " of " + std::to_string(map.edges.size());
    }
    for (std::size_t i = 0; i < map.faces.size(); ++i) {
        const MapFace& face = map.faces[i];
        if (face.texinfo >= map.texinfoTextures.size())
            return "face " + std::to_string(i) + " names texinfo " +
                   std::to_string(asSigned(face.texinfo)) + " of " +
                   std::to_string(map.texinfoTextures.size());
        if (std::uint64_t{face.firstEdge} + face.edgeCount > map.surfedges.size())
            return "face " + std::to_string(i) + "'s " + count(asSigned(face.edgeCount), "edges") +
                   " from surfedge " + std::to_string(asSigned(face.firstEdge)) + " run past the " +
                   count(static_cast<std::int64_t>(map.surfedges.size()), "surfedges");
    }
    for (std::size_t i = 0; i < map.models.size(); ++i) {
        const MapModel& model = map.models[i];
        if (std::uint64_t{model.firstFace} + model.faceCount > map.faces.size())
            return "model " + std::to_string(i) + "'s " +
                   count(asSigned(model.faceCount), "faces") + " from face " +
                   std::to_string(asSigned(model.firstFace)) + " run past the " +
                   count(static_cast<std::int64_t>(map.faces.size()), "faces");
    }
    return {};
}

void forgetFaces(MapGeometry& map) {
    map.vertices.clear();
    map.edges.clear();
    map.surfedges.clear();
    map.faces.clear();
    map.texinfoTextures.clear();
    map.textureNames.clear();
    for (MapModel& model : map.models)
        model.firstFace = model.faceCount = 0;
}

// Reads the faces' lumps; false when any of them can't be read.
bool readFaces(LumpReader& reader, MapGeometry& map) {
    const std::optional<std::string> vertices =
        reader.records(MapLump::Vertices, "vertices", kVertexSize);
    const std::optional<std::string> edges = reader.records(MapLump::Edges, "edges", kEdgeSize);
    const std::optional<std::string> surfedges =
        reader.records(MapLump::Surfedges, "surfedges", kSurfedgeSize);
    const std::optional<std::string> faces = reader.records(MapLump::Faces, "faces", kFaceSize);
    const std::optional<std::string> texinfo =
        reader.records(MapLump::Texinfo, "texinfo", kTexinfoSize);
    std::optional<std::vector<std::string>> names = readTextureNames(reader);
    if (!vertices || !edges || !surfedges || !faces || !texinfo || !names)
        return false;
    map.textureNames = std::move(*names);

    map.vertices.resize(vertices->size() / kVertexSize);
    for (std::size_t i = 0; i < map.vertices.size(); ++i)
        map.vertices[i] = vectorAt(*vertices, i * kVertexSize);
    map.edges.resize(edges->size() / kEdgeSize);
    for (std::size_t i = 0; i < map.edges.size(); ++i)
        map.edges[i] = {littleEndian16(*edges, i * kEdgeSize),
                        littleEndian16(*edges, i * kEdgeSize + 2)};
    map.surfedges.resize(surfedges->size() / kSurfedgeSize);
    for (std::size_t i = 0; i < map.surfedges.size(); ++i)
        map.surfedges[i] = signed32(*surfedges, i * kSurfedgeSize);
    // Numbers below zero become numbers past every count, which the check below refuses.
    map.faces.resize(faces->size() / kFaceSize);
    for (std::size_t i = 0; i < map.faces.size(); ++i) {
        const std::size_t at = i * kFaceSize;
        map.faces[i] = {
            littleEndian32(*faces, at + 4),
            static_cast<std::uint32_t>(static_cast<std::int32_t>(signed16(*faces, at + 8))),
            static_cast<std::uint32_t>(static_cast<std::int32_t>(signed16(*faces, at + 10)))};
    }
    map.texinfoTextures.resize(texinfo->size() / kTexinfoSize);
    for (std::size_t i = 0; i < map.texinfoTextures.size(); ++i)
        map.texinfoTextures[i] =
            map.textureNames.empty() ? kNoTexture : littleEndian32(*texinfo, i * kTexinfoSize + 32);
    return true;
}

} // namespace

const std::string& MapGeometry::textureName(const MapFace& face) const {
    static const std::string none;
    const std::uint32_t texture = texinfoTextures[face.texinfo];
    return texture == kNoTexture ? none : textureNames[texture];
}

MapGeometry readMapGeometry(FileRanges& file) {
    const MapHeader header = readMapHeader(file);
    MapGeometry map;
    map.fileSize = header.fileSize;
    map.version = header.version;
    if (!header.problem.empty()) {
        map.problems.push_back(header.problem);
        return map;
    }
    LumpReader reader(file, header, map.problems);
    if (std::optional<std::string> entities = reader.records(MapLump::Entities, "entities", 1)) {
        map.entities = std::move(*entities);
        map.entities.resize(std::min(map.entities.find('\0'), map.entities.size()));
    }
    if (const std::optional<std::string> models =
            reader.records(MapLump::Models, "models", kModelSize)) {
        map.models.resize(models->size() / kModelSize);
        for (std::size_t i = 0; i < map.models.size(); ++i) {
            const std::size_t at = i * kModelSize;
            map.models[i] = {{vectorAt(*models, at), vectorAt(*models, at + 12)},
                             vectorAt(*models, at + 24),
                             littleEndian32(*models, at + 56),
                             littleEndian32(*models, at + 60)};
        }
    }
    if (!readFaces(reader, map)) {
        forgetFaces(map);
        return map;
    }
    if (std::string fault = faultInFaces(map); !fault.empty()) {
        map.problems.push_back(std::move(fault));
        forgetFaces(map);
    }
    return map;
}

} // namespace rotaplan
