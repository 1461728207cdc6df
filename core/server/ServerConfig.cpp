/*
 * Finds the last command in a config text that sets a named variable. lastSetting walks the bytes
 * and ends a command at a line feed, a NUL or a semicolon outside quotes. It splits each command
 * with tokens, which follows the engine's parser rules; the first token is compared with the
 * variable in any ASCII letter case and the second becomes the value.
 */
#include "core/server/ServerConfig.h"

#include "fs/AsciiCase.h"

#include <algorithm>
#include <vector>

namespace rotaplan {

namespace {

// The engine's parser: blanks are bytes up to 0x20, `//` comments to the end, a quoted token to
// the next quote, these one byte each.
constexpr bool isOneByteToken(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')' || c == '\'' || c == ',' || c == ':';
}

constexpr bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::vector<std::string_view> tokens(std::string_view command) {
    std::vector<std::string_view> found;
    std::size_t at = 0;
    for (;;) {
        while (at < command.size() && isBlank(command[at]))
            ++at;
        // `//` starts a comment only where a token would start: in a//b it stays inside the token.
        if (at == command.size() || command.substr(at, 2) == "//")
            return found;
        const std::size_t start = at;
        if (command[at] == '"') {
            // A quote that nothing closes runs to the end: "abc gives abc.
            const std::size_t end = std::min(command.find('"', at + 1), command.size());
            found.push_back(command.substr(start + 1, end - start - 1));
            at = std::min(end + 1, command.size());
            continue;
        }
        ++at;
        // One-byte tokens also end a word: a:b gives a, : and b.
        if (!isOneByteToken(command[start])) {
            while (at < command.size() && !isBlank(command[at]) && !isOneByteToken(command[at]))
                ++at;
        }
        found.push_back(command.substr(start, at - start));
    }
}

} // namespace

std::optional<VariableSetting> lastSetting(std::string_view config, std::string_view variable) {
    std::optional<VariableSetting> setting;
    std::size_t line = 1;
    std::size_t start = 0;
    bool quoted = false;
    // Running up to size itself lets a last command without a line break be read.
    for (std::size_t at = 0; at <= config.size(); ++at) {
        const bool end = at == config.size() || config[at] == '\n' || config[at] == '\0' ||
                         (config[at] == ';' && !quoted);
        if (at < config.size() && config[at] == '"')
            quoted = !quoted;
        if (!end)
            continue;
        const std::vector<std::string_view> words = tokens(config.substr(start, at - start));
        if (words.size() >= 2 && fs::equalIgnoringAsciiCase(words[0], variable))
            setting = VariableSetting{std::string(words[1]), line};
        if (at < config.size() && config[at] == '\0')
            break;
        if (at < config.size() && config[at] == '\n') {
            ++line;
            quoted = false;
        }
        start = at + 1;
    }
    return setting;
}

} // namespace rotaplan
