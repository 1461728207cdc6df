#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// A map's entity text, taken apart as the engine's loader does: blocks of "key" "value" pairs
// between braces, no escapes inside quotes, `//` comments skipped.

struct EntityKey {
    std::string_view key;
    std::string_view value;
};

struct Entity {
    std::vector<EntityKey> keys;

    // The value of the first key of that name; empty when there is none.
    std::string_view value(std::string_view key) const;
};

struct ParsedEntities {
    std::vector<Entity> entities; // those read before an error; views into the text
    // Empty when the text parses; otherwise the engine's own message for where it stops.
    std::string error;
};

ParsedEntities parseEntities(std::string_view text);

} // namespace rotaplan
