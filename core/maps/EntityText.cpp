#include "core/maps/EntityText.h"

#include "core/maps/EngineTokens.h"
#include "core/text/ShownText.h"

#include <optional>

namespace rotaplan {

namespace {

bool startsWith(std::optional<std::string_view> token, char c) {
    return token && !token->empty() && token->front() == c;
}

} // namespace

std::string_view Entity::value(std::string_view key) const {
    for (const EntityKey& pair : keys) {
        if (pair.key == key)
            return pair.value;
    }
    return {};
}

ParsedEntities parseEntities(std::string_view text) {
    ParsedEntities parsed;
    std::vector<std::size_t> starts; // each entity's first key
    // A pair takes some twenty bytes of text: one allocation for most maps.
    parsed.keys.reserve(text.size() / 16);
    auto parse = [&]() -> std::string {
        EngineTokens tokens(text);
        while (const std::optional<std::string_view> open = tokens.next()) {
            if (!startsWith(open, '{'))
                return "ED_LoadFromFile: found " + shownText(*open) + " when expecting {";
            starts.push_back(parsed.keys.size());
            for (;;) {
                const std::optional<std::string_view> key = tokens.next();
                if (startsWith(key, '}'))
                    break;
                const std::optional<std::string_view> value = key ? tokens.next() : std::nullopt;
                if (!value)
                    return "ED_ParseEntity: EOF without closing brace";
                if (startsWith(value, '}'))
                    return "ED_ParseEntity: closing brace without data";
                parsed.keys.push_back({*key, *value});
            }
        }
        return {};
    };
    parsed.error = parse();
    // The spans once the keys no longer move.
    const std::span<const EntityKey> keys(parsed.keys);
    parsed.entities.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : keys.size();
        parsed.entities.push_back({keys.subspan(starts[i], end - starts[i])});
    }
    return parsed;
}

} // namespace rotaplan
