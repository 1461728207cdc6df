#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rotaplan {

// The four bytes at `at`, as the game's files store their numbers; the caller has measured them.
inline std::uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline std::int32_t signed32(std::string_view bytes, std::size_t at) {
    return static_cast<std::int32_t>(littleEndian32(bytes, at));
}

} // namespace rotaplan
