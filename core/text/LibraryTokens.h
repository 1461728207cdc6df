#pragma once

#include "core/text/ShownText.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace rotaplan {

// The tokenizer the game library and the client read their text files with (COM_Parse,
// SharedParse): blanks are the bytes up to 0x20 and, since it takes a char for signed, those
// from 0x80 up; `//` starts a comment that runs to the next LF; a token in double quotes runs to
// the next quote or the end of the text; { } ( ) ' , are tokens of one byte each. Inline: a file
// is thousands of tokens.

// isspace in the C locale, as the library and its plugins test bytes with it: it does not agree
// with the tokenizer about control characters and bytes from 0x80 up.
constexpr bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct TextToken {
    // Its bytes in the text read, those of a quoted token without the quotes.
    std::string_view text;
    // The line it starts on, numbered from 1: CR LF, a lone CR and a lone LF each end one.
    std::size_t line = 0;
    bool quoted = false;

    // The empty token the tokenizer gives at the end of the text; "" is a token.
    bool atEnd() const { return text.empty() && !quoted; }
};

class LibraryTokens {
public:
    // Each run of bytes from 0x80 up that is skipped as blanks outside comments and quotes goes
    // to `skipped`, where one is given; a byte-order mark that starts the text is none.
    explicit LibraryTokens(std::string_view text, std::vector<TextToken>* skipped = nullptr)
        : text_(text), skipped_(skipped) {}

    TextToken next() {
        skipBlanksAndComments();
        TextToken token{{}, line_, false};
        if (pos_ == text_.size())
            return token;
        const std::size_t start = pos_;
        if (text_[pos_] == '"') {
            step();
            while (pos_ < text_.size() && text_[pos_] != '"')
                step();
            token.text = text_.substr(start + 1, pos_ - start - 1);
            token.quoted = true;
            if (pos_ < text_.size())
                step();
            else
                unclosedQuote_ = !token.text.empty();
            return token;
        }
        ++pos_;
        // A word holds no line break: no line to count.
        if (!isOneByteToken(text_[start])) {
            while (pos_ < text_.size() && !isBlank(text_[pos_]) && !isOneByteToken(text_[pos_]))
                ++pos_;
        }
        token.text = text_.substr(start, pos_ - start);
        return token;
    }

    // Whether anything but spaces comes before the next LF (COM_TokenWaiting).
    bool tokenWaiting() const {
        for (std::size_t p = pos_; p < text_.size() && text_[p] != '\n'; ++p) {
            if (!isCSpace(text_[p]))
                return true;
        }
        return false;
    }

    // The last token opened a quote that nothing closes: it ran to the end of the text.
    bool unclosedQuote() const { return unclosedQuote_; }
    void forgetSkipped() { skipped_ = nullptr; }

private:
    static constexpr bool isOneByteToken(char c) {
        return c == '{' || c == '}' || c == '(' || c == ')' || c == '\'' || c == ',';
    }
    static constexpr bool isHighByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }
    static constexpr bool isBlank(char c) {
        return static_cast<unsigned char>(c) <= 0x20 || isHighByte(c);
    }

    void skipBlanksAndComments() {
        for (;;) {
            while (pos_ < text_.size() && isBlank(text_[pos_])) {
                if (isHighByte(text_[pos_]))
                    skipHighBytes();
                else
                    step();
            }
            if (text_.substr(pos_, 2) != "//")
                return;
            while (pos_ < text_.size() && text_[pos_] != '\n')
                step();
        }
    }

    void skipHighBytes() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && isHighByte(text_[pos_]))
            ++pos_;
        if (start == 0 && text_.starts_with(kByteOrderMark))
            start = kByteOrderMark.size();
        if (skipped_ != nullptr && start < pos_)
            skipped_->push_back({text_.substr(start, pos_ - start), line_, false});
    }

    // Over one byte, counting lines.
    void step() {
        const char c = text_[pos_];
        if (c == '\r' || (c == '\n' && (pos_ == 0 || text_[pos_ - 1] != '\r')))
            ++line_;
        ++pos_;
    }

    std::string_view text_;
    std::vector<TextToken>* skipped_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    bool unclosedQuote_ = false;
};

} // namespace rotaplan
