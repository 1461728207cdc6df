#pragma once

#include <stdexcept>
#include <string>

namespace rotaplan {

// A failure the program does not foresee: it ends the running handler and its message is shown
// in the platform's error box.
class AccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that is no longer as it was read: another program wrote it meanwhile. Nothing was written.
class FileChanged : public AccessError {
public:
    using AccessError::AccessError;
};

inline constexpr const char* kStreamWriteError = "Stream write error";

} // namespace rotaplan
