#pragma once

#include <string>

namespace rotaplan::fs {

// The system's own text for an error code, as the system gives it; each system's half of
// FileSystem has one, and systemErrorText trims it.
std::string systemMessage(int code);

} // namespace rotaplan::fs
