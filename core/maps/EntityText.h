#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// A map's entity text, read as the engine's loader reads it (ED_LoadFromFile, ED_ParseEdict,
// SuckOutClassname over COM_Parse): blocks of "key" "value" pairs between braces, no escapes
// inside quotes, `//` comments skipped, every token cut at the engine's length.

inline constexpr std::size_t kTokenLimit = 1023; // COM_TOKEN_LEN less its NUL
// An entity keeps this many of its pairs, far more than any class reads; those after are read
// and checked but not kept, so that one entity of millions of pairs costs no more than its text.
inline constexpr std::size_t kKeysKept = 1024;

struct EntityKey {
    std::string_view key; // without the blanks at its end, as the game gets it
    std::string_view value;
};

// One entity as the engine hands it to the game: its class (the first "classname" pair) and the
// pairs the game is given, in their order. Views into the text.
struct Entity {
    std::size_t number = 0; // from 0, in the text's order
    std::string_view className;
    std::vector<EntityKey> keys; // the first kKeysKept

    // The value of the first key of that name; empty when there is none.
    std::string_view value(std::string_view key) const;
    // The key the game keeps: each pair overwrites the one before; nothing when there is none.
    const EntityKey* last(std::string_view key) const;
};

// The engine's tokens (COM_Parse): quoted strings, the single characters { } ( ) ' , :, and
// words; each cut at kTokenLimit bytes, the rest read as the next token.
class EntityTokens {
public:
    struct Token {
        std::string_view text;
        bool present = false; // false at the end of the text
    };

    explicit EntityTokens(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    Token next();
    // Whether nothing follows the last token, not even a blank.
    bool atEnd() const { return at_ == end_ || *at_ == '\0'; }
    // The first token longer than the engine takes, cut there; empty when there is none.
    std::string_view cutToken() const { return cut_; }

private:
    friend class EntityReader;

    const char* at_;
    const char* end_;
    // Inside a quoted token cut at the limit: the next token goes on with its rest.
    const char* inQuotes_ = nullptr;
    std::string_view cut_;
};

// The entities one at a time, so that a large text never costs more than its largest entity.
class EntityReader {
public:
    explicit EntityReader(std::string_view text) : tokens_(text) {}

    // The next entity the engine reads, into `entity`; false at the end of the text, or where
    // the engine stops reading it (error()).
    bool next(Entity& entity);

    // Empty while the text reads; otherwise the engine's own message for where it stops.
    const std::string& error() const { return error_; }
    std::string_view cutToken() const { return tokens_.cutToken(); }

private:
    EntityTokens tokens_;
    std::size_t count_ = 0;
    std::string error_;
};

// atoi, as the engine and the game read a number field.
long keyNumber(std::string_view text);

// The WADs the world names as the engine finds them (Mod_LoadEntities): the token after the first
// token "wad" in the first block, key or value alike; nothing when there is none.
std::optional<std::string_view> worldWads(std::string_view text);

} // namespace rotaplan
