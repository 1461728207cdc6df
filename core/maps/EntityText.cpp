#include "core/maps/EntityText.h"

#include "core/text/ShownText.h"

#include <optional>

namespace rotaplan {

namespace {

// The engine reads the text through a signed char: every byte above 0x7F counts as a blank too.
bool isBlank(char c) { return static_cast<signed char>(c) <= ' '; }

bool isSingle(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')' || c == '\'' || c == ',';
}

// The engine's tokenizer: the next token, or nothing at the end of the text.
class Tokens {
public:
    explicit Tokens(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    std::optional<std::string_view> next() {
        for (;;) {
            while (at_ != end_ && isBlank(*at_))
                ++at_;
            if (at_ == end_)
                return std::nullopt;
            if (*at_ != '/' || at_ + 1 == end_ || at_[1] != '/')
                break;
            while (at_ != end_ && *at_ != '\n')
                ++at_;
        }
        const char* start = at_;
        if (*at_ == '"') {
            // Keys and values are short: a plain loop beats a call to memchr for each.
            const char* close = start + 1;
            while (close != end_ && *close != '"')
                ++close;
            at_ = close == end_ ? end_ : close + 1;
            return std::string_view(start + 1, static_cast<std::size_t>(close - start - 1));
        }
        ++at_;
        if (!isSingle(*start)) {
            while (at_ != end_ && !isBlank(*at_) && !isSingle(*at_))
                ++at_;
        }
        return std::string_view(start, static_cast<std::size_t>(at_ - start));
    }

private:
    const char* at_;
    const char* end_;
};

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
        Tokens tokens(text);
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
