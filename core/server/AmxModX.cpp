#include "core/server/AmxModX.h"

#include "core/rotation/CycleFile.h"
#include "core/rotation/RotationReading.h"

#include <algorithm>

namespace rotaplan {

namespace {

constexpr bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Calls visit(line, number) for each line split at LF, as fgets gives them, numbered by the
// first cycle file line each starts on: a lone CR is a break for the load, not for fgets.
template <typename Visit> void forEachLfLine(std::string_view text, Visit&& visit) {
    std::size_t number = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        visit(line, number);
        for (std::size_t at = start; at < end; ++at) {
            if (text[at] == '\r' && at + 1 < end)
                ++number;
        }
        ++number;
        start = end + 1;
    }
}

// The text cut to at most `size` bytes, not inside a UTF-8 sequence: how a plugin's string
// buffer takes it.
std::string_view cutUtf8(std::string_view text, std::size_t size) {
    if (text.size() <= size)
        return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

} // namespace

bool loadsPlugin(std::string_view pluginsIni, std::string_view plugin) {
    bool loads = false;
    forEachLfLine(pluginsIni, [&](std::string_view line, std::size_t) {
        line = line.substr(0, line.find(';'));
        std::string_view words[2];
        for (std::string_view& word : words) {
            std::size_t start = 0;
            while (start < line.size() && isCSpace(line[start]))
                ++start;
            std::size_t end = start;
            while (end < line.size() && !isCSpace(line[end]))
                ++end;
            word = line.substr(start, end - start);
            line.remove_prefix(end);
        }
        if (!words[0].empty() && isAsciiAlnum(words[0].front()) && words[0] == plugin &&
            words[1] != "disabled")
            loads = true;
    });
    return loads;
}

std::vector<ListedName> nextmapNames(std::string_view cycleText) {
    std::vector<ListedName> names;
    forEachLfLine(readCycleText(cycleText), [&](std::string_view line, std::size_t number) {
        if (!line.empty() && isAsciiAlnum(line.front()))
            names.push_back({std::string(cutUtf8(line, kMapNameBytes)), number});
    });
    return names;
}

std::vector<ListedName> mapsIniNames(std::string_view mapsIni) {
    std::vector<ListedName> names;
    forEachLfLine(mapsIni, [&](std::string_view line, std::size_t number) {
        if (line.starts_with(';'))
            return;
        std::size_t at = 0;
        while (at < line.size() && isCSpace(line[at]))
            ++at;
        std::string word;
        bool quoted = false;
        for (; at < line.size() && (quoted || !isCSpace(line[at])); ++at) {
            if (line[at] != '"')
                word += line[at];
            else if (quoted)
                break;
            else
                quoted = true;
        }
        // Words that start like comments name no map, which the votes leave out unread.
        if (!word.empty() && !word.starts_with(';') && !word.starts_with("//"))
            names.push_back({std::move(word), number});
    });
    return names;
}

} // namespace rotaplan
