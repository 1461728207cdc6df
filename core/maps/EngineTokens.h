#pragma once

#include <optional>
#include <string_view>

namespace rotaplan {

// The engine's tokenizer for the text files it and the game read (a map's entities, an
// overview's description): blank-separated words, "quoted text" without escapes, the single
// characters { } ( ) ' , as words of their own, `//` comments skipped. Inline: a map's entity
// text is thousands of tokens.
class EngineTokens {
public:
    explicit EngineTokens(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    // The next token, or nothing at the end of the text.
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
    // The engine reads the text through a signed char: every byte above 0x7F counts as a blank
    // too.
    static bool isBlank(char c) { return static_cast<signed char>(c) <= ' '; }

    static bool isSingle(char c) {
        return c == '{' || c == '}' || c == '(' || c == ')' || c == '\'' || c == ',';
    }

    const char* at_;
    const char* end_;
};

} // namespace rotaplan
