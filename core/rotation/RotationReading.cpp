#include "core/rotation/RotationReading.h"

#include "core/rotation/CycleFile.h"
#include "core/text/ShownText.h"

namespace rotaplan {

namespace {

constexpr bool isOneByteToken(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')' || c == '\'' || c == ',';
}

constexpr bool isHighByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// What the parser skips: compared as a signed char, every byte from 0x80 up is below a space.
constexpr bool isParserBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20 || isHighByte(c);
}

class TokenScanner {
public:
    TokenScanner(std::string_view text, std::vector<RotationToken>* skipped)
        : text_(text), skipped_(skipped) {}

    // The next token, skipping blanks and comments; an empty one that is not quoted at the end.
    RotationToken next() {
        skipBlanksAndComments();
        RotationToken token{{}, line_, false};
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
            while (pos_ < text_.size() && !isParserBlank(text_[pos_]) &&
                   !isOneByteToken(text_[pos_]))
                ++pos_;
        }
        token.text = text_.substr(start, pos_ - start);
        return token;
    }

    // Whether anything but spaces comes before the next LF.
    bool tokenWaiting() const {
        for (std::size_t p = pos_; p < text_.size() && text_[p] != '\n'; ++p) {
            if (!isCSpace(text_[p]))
                return true;
        }
        return false;
    }

    bool unclosedQuote() const { return unclosedQuote_; }
    void forgetSkipped() { skipped_ = nullptr; }

private:
    void skipBlanksAndComments() {
        for (;;) {
            while (pos_ < text_.size() && isParserBlank(text_[pos_])) {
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

    // Over one byte, counting lines as the load splits them: CR LF, a lone CR, a lone LF.
    void step() {
        const char c = text_[pos_];
        if (c == '\r' || (c == '\n' && (pos_ == 0 || text_[pos_ - 1] != '\r')))
            ++line_;
        ++pos_;
    }

    std::string_view text_;
    std::vector<RotationToken>* skipped_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    bool unclosedQuote_ = false;
};

// Whether a token that is not empty follows: the reading stopped short of it.
bool anyTokenLeft(TokenScanner scanner) {
    scanner.forgetSkipped();
    for (;;) {
        const RotationToken token = scanner.next();
        if (!token.text.empty())
            return true;
        if (!token.quoted)
            return false;
    }
}

} // namespace

RotationReading readRotation(std::string_view text, const RotationEntryVisitor& visit) {
    text = readCycleText(text);
    RotationReading reading;
    TokenScanner scanner(text, &reading.skipped);
    for (;;) {
        const RotationToken map = scanner.next();
        if (map.text.empty()) {
            if (map.quoted && anyTokenLeft(scanner))
                reading.stoppedAt = map.line;
            break;
        }
        RotationEntry entry{map, {}};
        if (scanner.tokenWaiting()) {
            entry.rules = scanner.next();
            if (entry.rules.text.empty())
                entry.rules = {};
        }
        visit(entry);
    }
    reading.unclosedQuote = scanner.unclosedQuote();
    return reading;
}

RotationReading readRotation(std::string_view text) {
    std::vector<RotationEntry> entries;
    entries.reserve(countLineFeeds(readCycleText(text)) + 1);
    RotationReading reading =
        readRotation(text, [&](const RotationEntry& entry) { entries.push_back(entry); });
    reading.entries = std::move(entries);
    return reading;
}

bool isGluedToken(const RotationToken& token, std::string_view text) {
    if (token.quoted || token.text.empty())
        return false;
    const auto start = static_cast<std::size_t>(token.text.data() - text.data());
    const std::size_t end = start + token.text.size();
    auto glue = [&](std::size_t at) { return static_cast<unsigned char>(text[at]) > 0x20; };
    const bool afterMark = start == kByteOrderMark.size() && text.starts_with(kByteOrderMark);
    return (start > 0 && !afterMark && glue(start - 1)) || (end < text.size() && glue(end));
}

} // namespace rotaplan
