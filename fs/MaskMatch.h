#pragma once

#include <string_view>

namespace rotaplan::fs {

// Matches a name against a file mask with '*' (any run) and '?' (one character), without
// regard to letter case, as the directory search of the system does.
bool matchesMask(std::string_view name, std::string_view mask);

} // namespace rotaplan::fs
