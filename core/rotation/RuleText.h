#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

// A rotation entry's rule text: \key\value pairs, as the engine's info strings hold them. The
// pairs minplayers and maxplayers bound the number of players at which the map is chosen; every
// other pair is a server command, run when the map starts.

struct RulePair {
    std::string_view key;
    std::string_view value;

    bool operator==(const RulePair&) const = default;
};

// The pairs in order; a key that no backslash ends is no pair, and neither is text without one.
std::vector<RulePair> readRulePairs(std::string_view text);

// The value of the first pair with the key.
std::optional<std::string_view> ruleValue(const std::vector<RulePair>& pairs, std::string_view key);

// The commands the pairs run: "key value", or the key alone when its value is empty.
std::vector<std::string> ruleCommands(const std::vector<RulePair>& pairs);

// A player bound as the library takes it: the number its value starts with (atoi), 0 (no bound)
// when it does not start with one or is below 0.
int playerBound(std::string_view value);

inline constexpr std::string_view kMinPlayers = "minplayers";
inline constexpr std::string_view kMaxPlayers = "maxplayers";

} // namespace rotaplan
