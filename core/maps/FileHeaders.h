#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rotaplan {

// The first bytes of a file the server loads for a map, judged as the engine dispatches on them.

enum class LoadedAs {
    Wad,   // TEX_InitFromWad: a WAD2 or WAD3 header, and its directory inside the file
    Model, // Mod_LoadModel: a studio model, a sprite, a Quake model, or else a map
};

// The bytes of a file's start that the judgement needs.
inline constexpr std::size_t kHeaderBytes = 12;

// What stops the server in a file of `size` bytes that starts with `start` (up to kHeaderBytes
// of it), loaded under `name`, worded to follow the file's description ("is an HTML page...");
// empty when the engine loads it.
std::string headerProblem(LoadedAs kind, std::string_view name, std::string_view start,
                          std::uint64_t size);

} // namespace rotaplan
