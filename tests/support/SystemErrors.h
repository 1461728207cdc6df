#pragma once

// The system's error codes for the failures the tests provoke. Their texts differ between the
// systems (and between Windows and Wine), so expectations name the code and take its text from
// fs::systemErrorText.

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace rotaplan::testing {

#ifdef _WIN32
inline constexpr int kNoSuchFile = ERROR_FILE_NOT_FOUND;
inline constexpr int kNoSuchFolder = ERROR_PATH_NOT_FOUND;
inline constexpr int kIsAFolder = ERROR_ACCESS_DENIED;
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kNoSuchFolder = ENOENT;
inline constexpr int kIsAFolder = EISDIR;
#endif

} // namespace rotaplan::testing
