/*
 * Judges a file's first bytes the way the engine dispatches on them, and words what would stop the
 * server loading it. headerProblem copies the start into exactly kHeaderBytes bytes, padded with
 * zeros, so the helpers can read the count, offset and version fields without measuring. It then
 * hands a WAD to wadProblem and anything else to modelProblem; each returns an empty string when
 * the engine loads the file. Otherwise the message says what the file is and ends with the
 * engine's own words, built by stops.
 */
#include "core/maps/FileHeaders.h"

#include "core/maps/LittleEndian.h"
#include "core/text/ShownText.h"

namespace rotaplan {

namespace {

// Each entry of a WAD's directory takes this many bytes, and the whole directory must lie inside
// the file.
constexpr std::uint64_t kWadEntrySize = 32;

std::string stops(std::string_view message) {
    return ": the server stops (\"" + std::string(message) + "\")";
}

// What the file is instead, by its first bytes.
std::string whatItIs(std::string_view start, std::string_view expected) {
    // At most the first four bytes are shown, enough for the magic the checks below compare.
    const std::string shown = "(it starts '" + shownText(start.substr(0, 4)) + "')";
    if (start.starts_with('<'))
        return "is an HTML page, not " + std::string(expected) + " " + shown;
    if (start.starts_with("IDSQ"))
        return "is a model's sequence file, not " + std::string(expected) + " " + shown;
    return "is not " + std::string(expected) + " " + shown;
}

std::string wadProblem(std::string_view name, std::string_view start, std::uint64_t size) {
    const std::string read = stops("SafeRead: File read failure");
    // Size is checked before the magic, since a short file's padded header reads as zero bytes.
    if (size == 0)
        return "is empty" + read;
    if (size < kHeaderBytes)
        return "has " + std::to_string(size) + " bytes, less than a WAD's header" + read;
    // Either magic is taken; the name goes into the engine's message as it was loaded.
    if (!start.starts_with("WAD2") && !start.starts_with("WAD3"))
        return whatItIs(start, "a WAD") +
               stops("TEX_InitFromWad: " + std::string(name) + " isn't a wadfile");
    const std::int32_t entries = signed32(start, 4);
    const std::int32_t directory = signed32(start, 8);
    // Only a positive count is checked, since no directory is read for zero or fewer entries. The
    // sum is taken in 64 bits so that a large count times 32 can't wrap: 10 entries at offset 100
    // need 420 bytes, so a 400-byte file fails.
    if (entries > 0 &&
        (directory < 0 || static_cast<std::uint64_t>(directory) +
                                  kWadEntrySize * static_cast<std::uint64_t>(entries) >
                              size))
        return "lists " + std::to_string(entries) + " textures at " + std::to_string(directory) +
               ", past its end at " + std::to_string(size) + read;
    return {};
}

std::string modelProblem(std::string_view name, std::string_view start, std::uint64_t size) {
    const std::string wrong = std::string(name) + " has wrong version number (";
    if (size == 0)
        return "is empty" + stops("Mod_LoadBrushModel: " + wrong + "...");
    // The version is read at offset 4, so fewer than 8 bytes leave it unread.
    if (size < 8)
        return "has " + std::to_string(size) +
               " bytes, cut short in its header: the server reads past its end";
    const std::int32_t version = signed32(start, 4);
    // A studio model loads whatever its version says.
    if (start.starts_with("IDST"))
        return {};
    if (start.starts_with("IDSP"))
        return version == 2 ? std::string()
                            : "is a sprite of version " + std::to_string(version) +
                                  stops("Mod_LoadSpriteModel: " + wrong + std::to_string(version) +
                                        " should be 2)");
    if (start.starts_with("IDPO"))
        return version == 6 ? std::string()
                            : "is a Quake model of version " + std::to_string(version) +
                                  stops("Mod_LoadAliasModel: " + wrong + std::to_string(version) +
                                        " should be 6)");
    // Anything else is taken for a map.
    const std::int32_t mapVersion = signed32(start, 0);
    // A map's version is its first four bytes: the bytes 1E 00 00 00 give 30, which loads, as does
    // 29.
    if (mapVersion == 29 || mapVersion == 30)
        return {};
    return whatItIs(start, "a model or sprite") +
           stops("Mod_LoadBrushModel: " + wrong + std::to_string(mapVersion) + " should be 30)");
}

} // namespace

std::string headerProblem(LoadedAs kind, std::string_view name, std::string_view start,
                          std::uint64_t size) {
    // Zero-filled to the full header, so the helpers never read past a short start; the real size,
    // not this copy, decides what is too short.
    std::string bytes(start.substr(0, kHeaderBytes));
    bytes.resize(kHeaderBytes, '\0');
    return kind == LoadedAs::Wad ? wadProblem(name, bytes, size) : modelProblem(name, bytes, size);
}

} // namespace rotaplan
