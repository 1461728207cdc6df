#pragma once

#include "core/rotation/RotationCheck.h"

#include <ostream>
#include <string>
#include <vector>

namespace rotaplan {
namespace testing {

// The findings a line each, FILE:LINE: error|warning|note: message, as the terminal shows them:
// a table of what a check finds then reads like its output.
inline std::string findingLines(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& finding : findings)
        text += findingLine(finding) + "\n";
    return text;
}

// Whether a finding is more than a note.
inline bool aboveNote(const std::vector<Finding>& findings) {
    for (const Finding& finding : findings)
        if (finding.severity != Severity::Note)
            return true;
    return false;
}

} // namespace testing

// For GoogleTest's messages.
inline void PrintTo(const Finding& finding, std::ostream* os) {
    *os << testing::findingLines({finding});
    if (!finding.map.empty())
        *os << " (about map '" << finding.map << "')";
    for (std::size_t line : finding.otherLines)
        *os << " (and line " << line << ")";
}

inline void PrintTo(const LineFix& f, std::ostream* os) {
    *os << f.line << ": '" << f.original << "' -> " << (f.replacement ? *f.replacement : "<gone>");
}

} // namespace rotaplan
