#pragma once

namespace rotaplan::cli {

// What the terminal's commands give back to the shell.
inline constexpr int kExitClean = 0;
// A warning or an error among the findings.
inline constexpr int kExitFindings = 1;
// Something could not be read or written, or the arguments make no sense.
inline constexpr int kExitFailure = 2;

} // namespace rotaplan::cli
