#pragma once

#include <cstdint>
#include <string>

namespace rotaplan::remote {

// Why a read is refused when the server sends other than the size it reported for the file: a
// part missing or a part more would be taken for the whole.
std::string sentFewerBytes(std::uint64_t sent, std::uint64_t reported);
std::string sentMoreBytes(std::uint64_t reported);

} // namespace rotaplan::remote
