/*
 * Splits rule text into \key\value pairs, then finds a key's value, turns the pairs into commands
 * and reads player bounds the way atoi does. The pairs are views into the given text, so they must
 * not outlive it.
 */
#include "core/rotation/RuleText.h"

#include <algorithm>
#include <climits>

namespace rotaplan {

std::vector<RulePair> readRulePairs(std::string_view text) {
    std::vector<RulePair> pairs;
    std::size_t at = text.starts_with('\\') ? 1 : 0;
    while (at < text.size()) {
        const std::size_t keyEnd = text.find('\\', at);
        if (keyEnd == std::string_view::npos)
            break;
        const std::size_t valueEnd = std::min(text.find('\\', keyEnd + 1), text.size());
        pairs.push_back(
            {text.substr(at, keyEnd - at), text.substr(keyEnd + 1, valueEnd - keyEnd - 1)});
        at = valueEnd + 1;
    }
    return pairs;
}

std::optional<std::string_view> ruleValue(const std::vector<RulePair>& pairs,
                                          std::string_view key) {
    for (const RulePair& pair : pairs) {
        if (pair.key == key)
            return pair.value;
    }
    return std::nullopt;
}

std::vector<std::string> ruleCommands(const std::vector<RulePair>& pairs) {
    std::vector<std::string> commands;
    for (const RulePair& pair : pairs) {
        // Empty keys and the two player bounds run no command.
        if (pair.key.empty() || pair.key == kMinPlayers || pair.key == kMaxPlayers)
            continue;
        std::string command(pair.key);
        if (!pair.value.empty())
            command.append(" ").append(pair.value);
        commands.push_back(std::move(command));
    }
    return commands;
}

int playerBound(std::string_view value) {
    std::size_t at = value.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos)
        return 0;
    const bool negative = value[at] == '-';
    if (value[at] == '+' || value[at] == '-')
        ++at;
    long long number = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
        number = std::min<long long>(number * 10 + (value[at] - '0'), INT_MAX);
    return negative ? 0 : static_cast<int>(number);
}

} // namespace rotaplan
