// Any bytes as a map file. Properties: the reader asks for no byte outside the file, takes the
// entity text from inside the file, and reads no texture it does not list; the entity parser's
// keys and values lie inside the text it was given.

#include "core/maps/EntityText.h"
#include "core/maps/MapFile.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/BytesFile.h"

#include <cstdint>
#include <string_view>

namespace {

using namespace rotaplan;
using fuzz::require;

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    testing::BytesFile file(bytes);
    const MapFileContents contents = readMapFile(file);
    require(!file.askedOutside(), "no range outside the file is asked for");
    require(contents.entities.size() <= size, "the entity text comes from the file");
    require(contents.entities.find('\0') == std::string::npos, "the entity text ends at its NUL");
    require(contents.textures.size() <= size / 4, "no more textures than the file can list");
    require(contents.models <= size / 64, "no more models than the file can hold");

    // The parser on the input itself too: a map's entity text is any bytes.
    for (std::string_view text : {std::string_view(contents.entities), bytes}) {
        const ParsedEntities parsed = parseEntities(text);
        for (const Entity& entity : parsed.entities) {
            for (const EntityKey& pair : entity.keys)
                require(inside(pair.key, text) && inside(pair.value, text),
                        "keys and values lie inside the text");
        }
    }
    return 0;
}
