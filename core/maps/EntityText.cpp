#include "core/maps/EntityText.h"

#include "core/text/ShownText.h"

#include <charconv>

namespace rotaplan {

namespace {

// ED_ParseEdict copies a key into 256 bytes.
constexpr std::size_t kKeyLimit = 255;

// Blanks end at the first byte above 0x7F: the engine reads the text as UTF-8, and no such
// byte begins a blank.
bool isBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte != 0 && byte <= ' ';
}

// A word goes on over every other byte, quotes and bytes above 0x7F included.
bool isWordByte(char c) { return c != 0 && !isBlank(c); }

// Each is a token of its own; the colon too while a map loads.
bool isSingle(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')' || c == '\'' || c == ',' || c == ':';
}

bool startsWith(std::string_view text, char c) { return !text.empty() && text.front() == c; }

} // namespace

std::string_view Entity::value(std::string_view key) const {
    for (const EntityKey& pair : keys) {
        if (pair.key == key)
            return pair.value;
    }
    return {};
}

const EntityKey* Entity::last(std::string_view key) const {
    for (auto pair = keys.rbegin(); pair != keys.rend(); ++pair) {
        if (pair->key == key)
            return &*pair;
    }
    return nullptr;
}

EntityTokens::Token EntityTokens::next() {
    const char* p = at_;
    const char* start = p;
    if (inQuotes_ == nullptr || inQuotes_ != p) {
        for (;;) {
            while (p != end_ && isBlank(*p))
                ++p;
            if (p == end_ || *p == '\0') {
                at_ = end_;
                return {};
            }
            if (*p != '/' || p + 1 == end_ || p[1] != '/')
                break;
            while (p != end_ && *p != '\n')
                ++p;
        }
        start = p;
        if (*p != '"') {
            ++p;
            if (!isSingle(*start)) {
                while (p != end_ && isWordByte(*p) && !isSingle(*p) &&
                       static_cast<std::size_t>(p - start) < kTokenLimit)
                    ++p;
                if (p != end_ && isWordByte(*p) && !isSingle(*p) && cut_.empty())
                    cut_ = std::string_view(start, static_cast<std::size_t>(p - start));
            }
            at_ = p;
            return {std::string_view(start, static_cast<std::size_t>(p - start)), true};
        }
        start = ++p;
    }
    inQuotes_ = nullptr;
    // Keys and values are short: a plain loop beats a call to memchr for each.
    while (p != end_ && *p != '"' && *p != '\0') {
        ++p;
        if (static_cast<std::size_t>(p - start) == kTokenLimit) {
            // The engine stops here even before a closing quote, and goes on inside the quotes.
            inQuotes_ = p;
            at_ = p;
            if (cut_.empty())
                cut_ = std::string_view(start, kTokenLimit);
            return {std::string_view(start, kTokenLimit), true};
        }
    }
    const std::string_view text(start, static_cast<std::size_t>(p - start));
    at_ = p != end_ && *p == '"' ? p + 1 : p;
    return {text, true};
}

bool EntityReader::next(Entity& entity) {
    while (error_.empty()) {
        const EntityTokens::Token open = tokens_.next();
        if (!open.present)
            return false;
        if (!startsWith(open.text, '{')) {
            error_ = "ED_LoadFromFile: found " + shownText(open.text) + " when expecting {";
            return false;
        }
        const std::size_t number = count_++;
        // SuckOutClassname: a look ahead for the class, which the pairs are read after.
        const char* pairs = tokens_.at_;
        std::string_view className;
        bool found = false;
        for (EntityTokens::Token key = tokens_.next(); key.present && !startsWith(key.text, '}');
             key = tokens_.next()) {
            const EntityTokens::Token value = tokens_.next();
            if (key.text.substr(0, kKeyLimit) == "classname") {
                className = value.text;
                found = true;
                break;
            }
            if (!value.present)
                break;
        }
        tokens_.at_ = pairs;
        tokens_.inQuotes_ = nullptr;
        // Without a class the engine frees the entity unread and goes on right after its brace.
        if (!found)
            continue;
        entity.number = number;
        entity.className = className;
        entity.keys.clear();
        for (;;) {
            const EntityTokens::Token key = tokens_.next();
            if (startsWith(key.text, '}'))
                return true;
            const EntityTokens::Token value = key.present ? tokens_.next() : EntityTokens::Token{};
            if (!value.present) {
                error_ = "ED_ParseEntity: EOF without closing brace";
                return false;
            }
            if (startsWith(value.text, '}')) {
                error_ = "ED_ParseEntity: closing brace without data";
                return false;
            }
            // The game never sees a pair whose value is the class's name.
            if (value.text == className)
                continue;
            std::string_view name = key.text.substr(0, kKeyLimit);
            while (name.ends_with(' '))
                name.remove_suffix(1);
            if (entity.keys.size() < kKeysKept)
                entity.keys.push_back({name, value.text});
        }
    }
    return false;
}

std::optional<std::string_view> worldWads(std::string_view text) {
    EntityTokens tokens(text);
    EntityTokens::Token token = tokens.next();
    if (!token.present || tokens.atEnd())
        return std::nullopt;
    while (!startsWith(token.text, '}')) {
        if (token.text == "wad")
            return tokens.next().text;
        token = tokens.next();
        if (!token.present || tokens.atEnd())
            return std::nullopt;
    }
    return std::nullopt;
}

long keyNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace rotaplan
