#pragma once

#include <stdexcept>

namespace rotaplan::cli {

// Arguments that the parser takes but that make no sense together: the command says why and
// points to its --help, with the exit status of a usage error.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace rotaplan::cli
