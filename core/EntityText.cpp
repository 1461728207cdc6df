/*
 * Takes a map's entity text apart the way the engine's loader does, and stops at the first error
 * with the engine's own message. A small tokenizer skips blanks and `//` comments. It gives quoted
 * text without its quotes, each brace, parenthesis, quote mark or comma as a token of its own, and
 * otherwise runs of characters up to the next blank or one of those. The parser then expects, for
 * each entity, an opening brace, then key and value pairs, then a closing brace. Every key and
 * value is a view into the text passed in, so that text must outlive the result.
 */
#include "EntityText.h"

#include "ShownText.h"

#include <optional>

namespace rotaplan {

namespace {

// The engine reads the text through a signed char: every byte above 0x7F counts as a blank too.
bool isBlank(char c) { return static_cast<signed char>(c) <= ' '; }

// These characters always form a token of their own, even where they touch a word: `a{b` gives a,
// { and b.
bool isSingle(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')' || c == '\'' || c == ',';
}

// The engine's tokenizer: the next token, or nothing at the end of the text.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    std::optional<std::string_view> next() {
        for (;;) {
            while (at_ < text_.size() && isBlank(text_[at_]))
                ++at_;
            if (at_ >= text_.size())
                return std::nullopt;
            // A comment runs to the end of its line. The loop then skips blanks again, so several
            // comment lines in a row are all passed over.
            if (text_.substr(at_, 2) != "//")
                break;
            at_ = text_.find('\n', at_);
            if (at_ == std::string_view::npos)
                at_ = text_.size();
        }
        const std::size_t start = at_;
        // A quote that is never closed gives the rest of the text, and the next call returns
        // nothing.
        if (text_[at_] == '"') {
            const std::size_t end = text_.find('"', start + 1);
            at_ = end == std::string_view::npos ? text_.size() : end + 1;
            return text_.substr(start + 1,
                                (end == std::string_view::npos ? text_.size() : end) - start - 1);
        }
        ++at_;
        if (!isSingle(text_[start])) {
            while (at_ < text_.size() && !isBlank(text_[at_]) && !isSingle(text_[at_]))
                ++at_;
        }
        return text_.substr(start, at_ - start);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Only the first character is checked, so a quoted "}" also counts as a closing brace, and so does
// "}x".
bool startsWith(std::optional<std::string_view> token, char c) {
    return token && !token->empty() && token->front() == c;
}

} // namespace

// The first match wins, so a repeated key keeps its earliest value.
std::string_view Entity::value(std::string_view key) const {
    for (const EntityKey& pair : keys) {
        if (pair.key == key)
            return pair.value;
    }
    return {};
}

ParsedEntities parseEntities(std::string_view text) {
    ParsedEntities parsed;
    Tokens tokens(text);
    while (const std::optional<std::string_view> open = tokens.next()) {
        if (!startsWith(open, '{')) {
            parsed.error = "ED_LoadFromFile: found " + shownText(*open) + " when expecting {";
            return parsed;
        }
        Entity& entity = parsed.entities.emplace_back();
        for (;;) {
            const std::optional<std::string_view> key = tokens.next();
            // The brace is tested before reading a value, so a block can end after any whole pair;
            // `{ }` gives an entity with no keys.
            if (startsWith(key, '}'))
                break;
            // A missing key and a missing value lead to the same end-of-file message.
            const std::optional<std::string_view> value = key ? tokens.next() : std::nullopt;
            if (!value) {
                parsed.error = "ED_ParseEntity: EOF without closing brace";
                return parsed;
            }
            if (startsWith(value, '}')) {
                parsed.error = "ED_ParseEntity: closing brace without data";
                return parsed;
            }
            entity.keys.push_back({*key, *value});
        }
    }
    return parsed;
}

} // namespace rotaplan
