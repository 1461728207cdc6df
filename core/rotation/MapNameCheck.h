#pragma once

#include "core/rotation/RotationCheck.h"

#include <optional>
#include <string>
#include <string_view>

namespace rotaplan {

class MapIndex;

// What a map name that a list of maps gives comes to, against the maps folder.
struct NameVerdict {
    // The map the server loads by the name; empty when it loads none, or one of several.
    std::string_view map;
    // Whether it loads a map at all.
    bool loads = false;
    // Empty when there is nothing to say.
    std::string message;
    Severity severity = Severity::Note;
    // The one name to write instead, when there is one.
    std::optional<std::string> answer;
    // The message is about the file of `map`, not about the name as written.
    bool aboutMapFile = false;
};

// Names the maps as the reader of a list does: the server's game library takes the name as it
// is, AMX Mod X cuts a ".bsp" suffix off first (`takesBspSuffix`). Either keeps kMapNameBytes
// of it and looks the map up as the engine does, without regard to letter case.
NameVerdict judgeMapName(std::string_view name, MapIndex& index, bool takesBspSuffix);

} // namespace rotaplan
