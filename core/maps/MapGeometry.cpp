/*
 * Reads a map file's geometry in one pass over its lumps, and a header with a problem ends the
 * read at once. Each wanted lump is screened against the file's size, the size limit and its
 * record size, and the sound ones are read in file order. Vertices, edges and surfedges are copied
 * straight into the map's lists, and the rest are kept as bytes. The entities, models, faces and
 * texinfo are then decoded, and the faces' lumps are checked against one another. Every problem
 * met is appended to map.problems, which LumpReader writes to as well.
 */
#include "core/maps/MapGeometry.h"

#include "core/maps/MapLumps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <type_traits>
#include <utility>

namespace rotaplan {

namespace {

// Bytes in one record of each lump read; readLumps refuses a record lump whose length is no
// multiple of its size, so the divisions that count records are exact.
constexpr std::size_t kVertexSize = 12;
constexpr std::size_t kEdgeSize = 4;
constexpr std::size_t kSurfedgeSize = 4;
constexpr std::size_t kFaceSize = 20;
constexpr std::size_t kTexinfoSize = 40;
constexpr std::size_t kModelSize = 64;
// A texture's name field, cut at its first NUL.
constexpr std::size_t kTextureNameSize = 16;
// Far more than the engine's limits let a map's lumps hold (a 65,535 faces' lump takes 1.3 MB): a
// file that claims more is not read into memory.
constexpr std::uint64_t kLumpLimit = 64 * 1024 * 1024;
// A textures lump up to this size is read in one go; a larger one holds the pixels of its
// textures, and only its directory and the names are read.
constexpr std::uint64_t kWholeTexturesLump = 64 * 1024;

// Reinterprets the word's bits as a float, with no numeric conversion.
float littleEndianFloat(std::string_view bytes, std::size_t at) {
    return std::bit_cast<float>(littleEndian32(bytes, at));
}

// Two's complement view of the word: 0xFFFFFFFF gives -1, the value the textures directory holds
// for a texture left out.
std::int32_t signed32(std::string_view bytes, std::size_t at) {
    return static_cast<std::int32_t>(littleEndian32(bytes, at));
}

// takeFaces widens this with its sign, so a 16-bit -1 becomes 0xFFFFFFFF.
std::int16_t signed16(std::string_view bytes, std::size_t at) {
    return static_cast<std::int16_t>(littleEndian16(bytes, at));
}

// Three floats at at, at + 4 and at + 8: a vertex record, or a model's mins, maxs or origin.
MapVector vectorAt(std::string_view bytes, std::size_t at) {
    return {littleEndianFloat(bytes, at), littleEndianFloat(bytes, at + 4),
            littleEndianFloat(bytes, at + 8)};
}

// Number and noun for messages: count(3, "faces") gives "3 faces".
std::string count(std::int64_t n, const char* what) { return std::to_string(n) + " " + what; }

// A number the file holds as signed, shown as it holds it.
std::int64_t asSigned(std::uint32_t n) { return static_cast<std::int32_t>(n); }

// Reads ranges of the lumps the header places, noting where the file ends before them.
class LumpReader {
public:
    // Holds references to the file and to the caller's problem list, so it must not outlive
    // either; readLumps passes map.problems.
    LumpReader(FileRanges& file, std::vector<std::string>& problems)
        : file_(file), problems_(problems) {}

    // `size` bytes from `at` inside a lump, which the caller has measured against it; false
    // when the file ends before them.
    bool into(const LumpPlace& place, std::uint64_t at, char* data, std::size_t size,
              const char* name) {
        // An empty lump's list has no storage to read into.
        if (size == 0 || file_.read(place.offset + at, data, size) == size)
            return true;
        problems_.push_back(std::string("the file ended while its ") + name + " lump was read");
        return false;
    }

    // Like into, but into a fresh string of exactly size bytes.
    std::optional<std::string> bytes(const LumpPlace& place, std::uint64_t at, std::size_t size,
                                     const char* name) {
        std::string read(size, '\0');
        if (!into(place, at, read.data(), size, name))
            return std::nullopt;
        return read;
    }

    void problem(std::string text) { problems_.push_back(std::move(text)); }

private:
    FileRanges& file_;
    std::vector<std::string>& problems_;
};

// The lump is a signed count, then that many signed offsets from the lump's start, each pointing
// at a name field; an empty lump gives an empty list, and a bad count or offset gives nothing,
// with its problem noted.
std::optional<std::vector<std::string>> readTextureNames(LumpReader& reader,
                                                         const LumpPlace& place) {
    std::vector<std::string> names;
    if (place.length == 0)
        return names;
    if (place.length < 4) {
        reader.problem("the textures lump has no room for its count");
        return std::nullopt;
    }
    std::string whole;
    // A small lump is read once and every later part is cut from it; a larger one is asked only
    // for its count, its directory and each name, skipping the pixels between.
    if (place.length <= kWholeTexturesLump) {
        std::optional<std::string> bytes =
            reader.bytes(place, 0, static_cast<std::size_t>(place.length), "textures");
        if (!bytes)
            return std::nullopt;
        whole = std::move(*bytes);
    }
    auto part = [&](std::uint64_t at, std::size_t size) -> std::optional<std::string> {
        // whole is empty only for a lump too big to read at once, since a small one here has at
        // least 4 bytes.
        if (!whole.empty())
            return whole.substr(static_cast<std::size_t>(at), size);
        return reader.bytes(place, at, size, "textures");
    };
    const std::optional<std::string> countBytes = part(0, 4);
    if (!countBytes)
        return std::nullopt;
    const std::int32_t claimed = signed32(*countBytes, 0);
    // Each directory entry takes 4 bytes: a 1,000-byte lump has room for (1000 - 4) / 4 = 249, so
    // a claim of 250 is refused.
    const std::uint64_t room = (place.length - 4) / 4;
    if (claimed < 0 || static_cast<std::uint64_t>(claimed) > room) {
        reader.problem("the textures lump claims " + count(claimed, "textures") + "; its " +
                       std::to_string(place.length) + " bytes list at most " +
                       std::to_string(room));
        return std::nullopt;
    }
    const auto textures = static_cast<std::size_t>(claimed);
    // textures * 4 is at most length - 4, so the directory lies inside the lump.
    const std::optional<std::string> directory = part(4, textures * 4);
    if (!directory)
        return std::nullopt;
    // Sized first so names keep the directory's numbering; an entry skipped below stays an empty
    // name.
    names.resize(textures);
    for (std::size_t i = 0; i < textures; ++i) {
        const std::int32_t offset = signed32(*directory, i * 4);
        // A texture the compiler did not find.
        if (offset == -1)
            continue;
        // The whole name field must fit: in a 100-byte lump an offset of 84 passes and 85 is
        // refused.
        if (offset < 0 || static_cast<std::uint64_t>(offset) + kTextureNameSize > place.length) {
            reader.problem("texture " + std::to_string(i) + " lies outside the textures lump");
            return std::nullopt;
        }
        const std::optional<std::string> name =
            part(static_cast<std::uint64_t>(offset), kTextureNameSize);
        if (!name)
            return std::nullopt;
        // A name that fills all 16 bytes has no NUL; find gives npos and substr keeps all of it.
        names[i] = name->substr(0, name->find('\0'));
    }
    return names;
}

// The lumps read, in the order their problems are told.
enum Wanted : std::size_t {
    kEntities,
    kModels,
    kVertices,
    kEdges,
    kSurfedges,
    kFaces,
    kTexinfo,
    kTextures,
    kWantedCount
};

struct WantedLump {
    MapLump lump;
    const char* name;
    std::size_t recordSize; // 0 for the textures lump, read by its directory
};

// Indexed by Wanted, so its rows must keep the enum's order. The entities' record size of 1 lets
// any length pass the whole-records test while still holding it to kLumpLimit.
constexpr WantedLump kWantedLumps[kWantedCount] = {
    {MapLump::Entities, "entities", 1},
    {MapLump::Models, "models", kModelSize},
    {MapLump::Vertices, "vertices", kVertexSize},
    {MapLump::Edges, "edges", kEdgeSize},
    {MapLump::Surfedges, "surfedges", kSurfedgeSize},
    {MapLump::Faces, "faces", kFaceSize},
    {MapLump::Texinfo, "texinfo", kTexinfoSize},
    {MapLump::Textures, "textures", 0},
};

// What readLumps got; a lump refused or cut short keeps its empty value here, which takeFaces and
// readMapGeometry test for.
struct LumpBytes {
    std::array<std::optional<std::string>, kWantedCount> records;
    std::optional<std::vector<std::string>> textureNames;
    // The lumps of records that are their words alone, read straight into the map's lists.
    std::array<bool, kWantedCount> taken = {};
};

// readWords copies file bytes straight over these structs, which holds only while their sizes
// match the records and they stay trivially copyable.
static_assert(sizeof(MapVector) == kVertexSize && sizeof(MapEdge) == kEdgeSize &&
              std::is_trivially_copyable_v<MapVector> && std::is_trivially_copyable_v<MapEdge>);

// Reads a lump of little-endian words of `Word`'s size straight into `records`, whose layout is
// the file's.
template <typename Word, typename Record>
bool readWords(LumpReader& reader, const LumpPlace& place, const char* name,
               std::vector<Record>& records) {
    // readLumps has checked the length is whole records, so this division is exact and the resize
    // allocates no more than the lump's bytes.
    records.resize(static_cast<std::size_t>(place.length) / sizeof(Record));
    char* data = reinterpret_cast<char*>(records.data());
    if (!reader.into(place, 0, data, records.size() * sizeof(Record), name))
        return false;
    // On a big-endian host each Word is swapped in place: 4-byte words for a vertex's floats and
    // for surfedges, 2-byte words for each end of an edge.
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t at = 0; at < records.size() * sizeof(Record); at += sizeof(Word))
            std::reverse(data + at, data + at + sizeof(Word));
    }
    return true;
}

// Each lump wanted that lies inside the file as whole records, read in the order the lumps lie
// in the file: a disk reads ahead, and a remote file is asked for its ranges in turn.
LumpBytes readLumps(FileRanges& file, const MapHeader& header, MapGeometry& map) {
    // The lumps that pass the screening, each with its Wanted index so the switch below knows how
    // to read it.
    std::vector<std::pair<LumpPlace, std::size_t>> sound;
    for (std::size_t i = 0; i < kWantedCount; ++i) {
        const WantedLump& wanted = kWantedLumps[i];
        const std::optional<LumpPlace>& place = header.lump(wanted.lump);
        // The header leaves no place for a lump running past the file's end. The textures lump,
        // with record size 0, skips both size tests; readTextureNames bounds it instead.
        if (!place)
            map.problems.push_back(std::string("the ") + wanted.name +
                                   " lump runs past the file's end");
        else if (wanted.recordSize != 0 && place->length > kLumpLimit)
            map.problems.push_back(std::string("the ") + wanted.name + " lump's " +
                                   std::to_string(place->length) +
                                   " bytes are more than any map's");
        else if (wanted.recordSize != 0 && place->length % wanted.recordSize != 0)
            map.problems.push_back(std::string("the ") + wanted.name + " lump's " +
                                   std::to_string(place->length) +
                                   " bytes are no whole number of its " +
                                   std::to_string(wanted.recordSize) + "-byte records");
        else
            sound.emplace_back(*place, i);
    }
    std::sort(sound.begin(), sound.end(),
              [](const auto& a, const auto& b) { return a.first.offset < b.first.offset; });
    LumpReader reader(file, map.problems);
    LumpBytes bytes;
    // Problems from these reads come after all the screening problems, and in file order rather
    // than Wanted order.
    for (const auto& [place, i] : sound) {
        const char* name = kWantedLumps[i].name;
        switch (i) {
        case kTextures:
            bytes.textureNames = readTextureNames(reader, place);
            break;
        case kVertices:
            bytes.taken[i] = readWords<std::uint32_t>(reader, place, name, map.vertices);
            break;
        case kEdges:
            bytes.taken[i] = readWords<std::uint16_t>(reader, place, name, map.edges);
            break;
        case kSurfedges:
            bytes.taken[i] = readWords<std::uint32_t>(reader, place, name, map.surfedges);
            break;
        default:
            // Entities, models, faces and texinfo, kept as bytes for later decoding; their length
            // is at most kLumpLimit here.
            bytes.records[i] = reader.bytes(place, 0, static_cast<std::size_t>(place.length), name);
        }
    }
    return bytes;
}

// The first number in the faces' lumps that points past what it names; empty when there is
// none.
std::string faultInFaces(const MapGeometry& map) {
    // Each list is checked against the count of the list it points into; the first bad number ends
    // the check and becomes the one problem told.
    for (std::size_t i = 0; i < map.texinfoTextures.size(); ++i) {
        const std::uint32_t texture = map.texinfoTextures[i];
        // kNoTexture passes, since takeFaces gives it to every texinfo when the map lists no
        // textures; asSigned shows a word of 0xFFFFFFFE as -2.
        if (texture != kNoTexture && texture >= map.textureNames.size())
            return "texinfo " + std::to_string(i) + " names texture " +
                   std::to_string(asSigned(texture)) + " of " +
                   std::to_string(map.textureNames.size());
    }
    for (std::size_t i = 0; i < map.edges.size(); ++i) {
        const MapEdge& edge = map.edges[i];
        // Edges hold 16-bit vertex numbers, so only the larger end needs testing.
        if (std::max(edge.from, edge.to) >= map.vertices.size())
            return "edge " + std::to_string(i) + " names vertex " +
                   std::to_string(std::max(edge.from, edge.to)) + " of " +
                   std::to_string(map.vertices.size());
    }
    for (std::size_t i = 0; i < map.surfedges.size(); ++i) {
        const std::int64_t edge = map.surfedges[i];
        // A negative surfedge names edge -edge walked backwards: with 10 edges, -9 and 9 pass
        // while -10 and 10 are refused, which keeps corner's indexing in range.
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
        // Summed in 64 bits so the sum cannot wrap: firstEdge 0xFFFFFFFF with 2 edges gives
        // 4,294,967,297, past any list, not 1.
        if (std::uint64_t{face.firstEdge} + face.edgeCount > map.surfedges.size())
            return "face " + std::to_string(i) + "'s " + count(asSigned(face.edgeCount), "edges") +
                   " from surfedge " + std::to_string(asSigned(face.firstEdge)) + " run past the " +
                   count(static_cast<std::int64_t>(map.surfedges.size()), "surfedges");
    }
    for (std::size_t i = 0; i < map.models.size(); ++i) {
        const MapModel& model = map.models[i];
        // Models are checked last, against faces already found sound, so corner can walk any
        // model's faces.
        if (std::uint64_t{model.firstFace} + model.faceCount > map.faces.size())
            return "model " + std::to_string(i) + "'s " +
                   count(asSigned(model.faceCount), "faces") + " from face " +
                   std::to_string(asSigned(model.firstFace)) + " run past the " +
                   count(static_cast<std::int64_t>(map.faces.size()), "faces");
    }
    return {};
}

// Zeroes each model's face range so none points into the emptied faces; entities and model bounds
// stay for the map's facts.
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

// Takes the faces' lumps apart; false when any of them could not be read.
bool takeFaces(LumpBytes& lumps, MapGeometry& map) {
    const auto& records = lumps.records;
    // No problem is pushed here: each lump that failed already noted its own in readLumps,
    // readTextureNames or LumpReader.
    if (!lumps.taken[kVertices] || !lumps.taken[kEdges] || !lumps.taken[kSurfedges] ||
        !records[kFaces] || !records[kTexinfo] || !lumps.textureNames)
        return false;
    map.textureNames = std::move(*lumps.textureNames);
    // Numbers below zero become numbers past every count, which faultInFaces refuses.
    const std::string& faces = *records[kFaces];
    // Of each face only the word at byte 4 and the 16-bit numbers at bytes 8 and 10 are read.
    map.faces.resize(faces.size() / kFaceSize);
    for (std::size_t i = 0; i < map.faces.size(); ++i) {
        const std::size_t at = i * kFaceSize;
        map.faces[i] = {
            littleEndian32(faces, at + 4),
            static_cast<std::uint32_t>(static_cast<std::int32_t>(signed16(faces, at + 8))),
            static_cast<std::uint32_t>(static_cast<std::int32_t>(signed16(faces, at + 10)))};
    }
    const std::string& texinfo = *records[kTexinfo];
    map.texinfoTextures.resize(texinfo.size() / kTexinfoSize);
    // The texture number is the word at byte 32 of each record.
    for (std::size_t i = 0; i < map.texinfoTextures.size(); ++i)
        map.texinfoTextures[i] =
            map.textureNames.empty() ? kNoTexture : littleEndian32(texinfo, i * kTexinfoSize + 32);
    return true;
}

} // namespace

// Entities and models are decoded before the faces, so they survive when the faces' lumps fail or
// are refused.
MapGeometry readMapGeometry(FileRanges& file) {
    const MapHeader header = readMapHeader(file);
    MapGeometry map;
    map.fileSize = header.fileSize;
    map.version = header.version;
    if (!header.problem.empty()) {
        map.problems.push_back(header.problem);
        return map;
    }
    LumpBytes lumps = readLumps(file, header, map);
    if (std::optional<std::string>& entities = lumps.records[kEntities]) {
        map.entities = std::move(*entities);
        // With no NUL, find gives npos and min keeps the whole lump.
        map.entities.resize(std::min(map.entities.find('\0'), map.entities.size()));
    }
    if (const std::optional<std::string>& models = lumps.records[kModels]) {
        map.models.resize(models->size() / kModelSize);
        for (std::size_t i = 0; i < map.models.size(); ++i) {
            const std::size_t at = i * kModelSize;
            // Mins at byte 0, maxs at 12, origin at 24, then the face range at 56 and 60; bytes 36
            // to 55 go unread.
            map.models[i] = {{vectorAt(*models, at), vectorAt(*models, at + 12)},
                             vectorAt(*models, at + 24),
                             littleEndian32(*models, at + 56),
                             littleEndian32(*models, at + 60)};
        }
    }
    if (!takeFaces(lumps, map)) {
        forgetFaces(map);
        return map;
    }
    // Only the first fault is told, and every faces' list is dropped with it.
    if (std::string fault = faultInFaces(map); !fault.empty()) {
        map.problems.push_back(std::move(fault));
        forgetFaces(map);
    }
    return map;
}

} // namespace rotaplan
