#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rotaplan {

// A console variable's value as a config file that the engine runs (server.cfg) sets it.
struct VariableSetting {
    std::string value;
    std::size_t line = 0;

    bool operator==(const VariableSetting&) const = default;
};

// The last command of the file that sets the variable, read as the engine runs commands: one per
// line or between semicolons outside quotes, `//` comments, the name in any letter case, its
// first argument the value. Nothing when no command sets it.
std::optional<VariableSetting> lastSetting(std::string_view config, std::string_view variable);

} // namespace rotaplan
