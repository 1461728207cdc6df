/*
 * Builds the two messages for a read whose byte count differs from the reported size;
 * sentFewerBytes(10, 20) gives "The server sent 10 of the 20 bytes it reported; …".
 */
#include "remote/common/SizeMismatch.h"

namespace rotaplan::remote {

namespace {

constexpr const char* kMaybeChanged =
    " bytes it reported; the file may have changed while it was read";

} // namespace

std::string sentFewerBytes(std::uint64_t sent, std::uint64_t reported) {
    return "The server sent " + std::to_string(sent) + " of the " + std::to_string(reported) +
           kMaybeChanged;
}

std::string sentMoreBytes(std::uint64_t reported) {
    return "The server sent more than the " + std::to_string(reported) + kMaybeChanged;
}

} // namespace rotaplan::remote
