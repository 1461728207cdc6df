#pragma once

#include <span>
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
    std::span<const EntityKey> keys;

    // The value of the first key of that name; empty when there is none.
    std::string_view value(std::string_view key) const;
};

// Views into the text, and the entities into one list of keys: a map's text holds thousands of
// pairs, and a list per entity would cost an allocation each. Moved, never copied.
struct ParsedEntities {
    ParsedEntities() = default;
    ParsedEntities(ParsedEntities&&) = default;
    ParsedEntities& operator=(ParsedEntities&&) = default;

    std::vector<EntityKey> keys;
    std::vector<Entity> entities; // those read before an error
    // Empty when the text parses; otherwise the engine's own message for where it stops.
    std::string error;
};

ParsedEntities parseEntities(std::string_view text);

} // namespace rotaplan
