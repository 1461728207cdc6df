/*
 * Reads and rewrites one key of an INI-style profile text, leaving every other byte as it was.
 * Both entry points drop a leading byte-order mark and call locate. locate splits the text into
 * line offsets and finds the first header of the section, in any ASCII letter case, and the first
 * matching key inside it. findProfileValue returns that value with one pair of matching quotes
 * removed. setProfileValue replaces the key's line, adds it after the section's last non-blank
 * line, or appends a new section, in the text's own line break style.
 */
#include "core/settings/ProfileText.h"

#include "core/text/LineSplit.h"
#include "core/text/ShownText.h"
#include "fs/AsciiCase.h"

#include <vector>

namespace rotaplan {

namespace {

struct Line {
    std::size_t begin; // first byte
    std::size_t end;   // one past the last byte before the line break
    std::size_t next;  // first byte of the following line
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    forEachLine(text, [&](std::string_view line, std::string_view lineBreak) {
        const auto begin = static_cast<std::size_t>(line.data() - text.data());
        // next adds the break's length, so a last line without a break has next equal to end.
        lines.push_back({begin, begin + line.size(), begin + line.size() + lineBreak.size()});
    });
    return lines;
}

// Only space and tab are trimmed; other control bytes stay in keys and values.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// The section name of a header line "[name]", or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    // Text after the first ] is ignored: [ a ]x names a.
    std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[')
        return std::nullopt;
    // The first = splits: a=b=c gives key a and value b=c.
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

struct Located {
    std::vector<Line> lines;
    std::optional<std::size_t> header;   // index of the section's header line
    std::optional<std::size_t> keyIndex; // index of the key's line
    std::size_t lastInSection = 0;       // last non-blank line of the section
};

Located locate(std::string_view text, std::string_view section, std::string_view key) {
    Located found{splitLines(text), std::nullopt, std::nullopt, 0};
    bool inSection = false;
    for (std::size_t i = 0; i < found.lines.size(); ++i) {
        std::string_view line =
            text.substr(found.lines[i].begin, found.lines[i].end - found.lines[i].begin);
        if (auto name = sectionName(line)) {
            // The next header ends the section; a later header with the same name is never
            // reached.
            if (inSection)
                break;
            if (!found.header && fs::equalIgnoringAsciiCase(*name, section)) {
                found.header = i;
                // Starts at the header, so a key added to an empty section goes right after it.
                found.lastInSection = i;
                inSection = true;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trim(line).empty())
            found.lastInSection = i;
        // Only the first matching key in the section counts.
        if (auto kv = keyLine(line);
            kv && !found.keyIndex && fs::equalIgnoringAsciiCase(kv->key, key))
            found.keyIndex = i;
    }
    return found;
}

std::string_view lineBreakOf(std::string_view text) {
    std::size_t pos = text.find_first_of("\r\n");
    if (pos == std::string_view::npos)
#ifdef _WIN32
        return "\r\n";
#else
        return "\n";
#endif
    if (text[pos] == '\n')
        return "\n";
    // A CR alone or a CR followed by LF; the first break in the text sets the style for the added
    // lines.
    return pos + 1 < text.size() && text[pos + 1] == '\n' ? "\r\n" : "\r";
}

} // namespace

std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    Located found = locate(text, section, key);
    if (!found.keyIndex)
        return std::nullopt;
    const Line& line = found.lines[*found.keyIndex];
    // keyLine cannot fail here: locate already matched this line with it.
    std::string_view value = keyLine(text.substr(line.begin, line.end - line.begin))->value;
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::optional<std::string> setProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value) {
    // Values holding CR, LF or NUL, or longer than kProfileValueLimit, give nothing and the text
    // is not changed.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos ||
        value.size() > kProfileValueLimit)
        return std::nullopt;
    std::string stored(value);
    // A value that reading would change, by trimming its blanks or stripping its quotes, is stored
    // in double quotes: ' a' becomes " a" and reads back as ' a', and 'x' is stored as "'x'".
    bool wouldChange =
        !value.empty() &&
        (isBlank(value.front()) || isBlank(value.back()) ||
         (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()));
    if (wouldChange) {
        // The two added quotes must fit the limit too.
        if (value.size() + 2 > kProfileValueLimit)
            return std::nullopt;
        stored = "\"" + stored + "\"";
    }
    std::string entry = std::string(key) + "=" + stored;

    std::string out;
    if (text.starts_with(kByteOrderMark)) {
        out = kByteOrderMark;
        text.remove_prefix(kByteOrderMark.size());
    }
    Located found = locate(text, section, key);
    std::string_view lineBreak = lineBreakOf(text);
    out.reserve(out.size() + text.size() + entry.size() + section.size() + 8);
    if (found.keyIndex) {
        const Line& line = found.lines[*found.keyIndex];
        // Only the line's content is replaced; its own break stays.
        out.append(text.substr(0, line.begin)).append(entry).append(text.substr(line.end));
    } else if (found.header) {
        const Line& last = found.lines[found.lastInSection];
        // The entry ends with the break of the line before it: another kind of break could
        // join the break that follows (a CR before a LF) and swallow a line.
        std::string_view lineEnd = text.substr(last.end, last.next - last.end);
        if (lineEnd.empty()) // the section's last line ends the file without a break
            lineEnd = lineBreak;
        out.append(text.substr(0, last.end))
            .append(lineEnd)
            .append(entry)
            .append(lineEnd)
            .append(text.substr(last.next));
    } else {
        out.append(text);
        // A text that ends without a break gets one, so the new header starts a line of its own.
        if (!text.empty() && text.back() != '\n' && text.back() != '\r')
            out.append(lineBreak);
        out.append("[").append(section).append("]").append(lineBreak);
        out.append(entry).append(lineBreak);
    }
    return out;
}

} // namespace rotaplan
