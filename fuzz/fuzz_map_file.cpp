// Any bytes as a map file, and as the WAD, model and sprite it may name. Properties: the reader
// asks for no byte outside the file, takes the entity text from inside the file, and reads no
// texture it does not list; the entity reader's keys and values lie inside the text it was
// given; the whole map pass over a game folder holding the bytes ends with findings, each about a
// file, and never throws.

#include "core/folders/LocalGameFolder.h"
#include "core/maps/EntityText.h"
#include "core/maps/MapFile.h"
#include "core/maps/MapFileCheck.h"
#include "core/maps/MapNeeds.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/BytesFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include <stdlib.h>

namespace {

using namespace rotaplan;
using fuzz::require;
namespace stdfs = std::filesystem;

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

void write(const stdfs::path& path, std::string_view bytes) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One folder for the process, under the system's temporary folder, gone at its end.
struct FuzzFolder {
    stdfs::path root;

    FuzzFolder() {
        std::string pattern = (stdfs::temp_directory_path() / "rotaplan-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "a temporary folder is made");
        root = pattern;
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
    ~FuzzFolder() {
        std::error_code ignored;
        stdfs::remove_all(root, ignored);
    }
};

const stdfs::path& gameFolder() {
    static const FuzzFolder folder;
    static const stdfs::path game = folder.root / "cstrike";
    return game;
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
    const MapReading reading = readMapNeeds(contents);
    require(reading.needs.models.size() + reading.needs.sounds.size() <= kNeedsLimit,
            "the needs stop at their bound");

    // The reader on the input itself too: a map's entity text is any bytes.
    for (std::string_view text : {std::string_view(contents.entities), bytes}) {
        EntityReader reader(text);
        for (Entity entity; reader.next(entity);) {
            require(inside(entity.className, text), "the class lies inside the text");
            for (const EntityKey& pair : entity.keys)
                require(inside(pair.key, text) && inside(pair.value, text),
                        "keys and values lie inside the text");
        }
    }

    const stdfs::path& game = gameFolder();
    write(game / "mapcycle.txt", "de_f\n");
    write(game / "maps" / "de_f.bsp", bytes);
    for (const char* named : {"a.wad", "models/a.mdl", "sprites/a.spr"})
        write(game / named, bytes);
    LocalGameFolder folder(game.string());
    const MapsFolder maps{{"de_f"}};
    const RotationReport report =
        checkRotation("de_f\n", maps, {&mapFilesPass()}, "mapcycle.txt", &folder);
    for (const Finding& finding : report.findings)
        require(!finding.file.empty() && !finding.message.empty(), "each finding names a file");
    return 0;
}
