#pragma once

#include <cstddef>
#include <string_view>

namespace rotaplan {

// Calls visit(line, lineBreak) for each line of the text: CR LF, a lone CR and a lone LF each end
// one line. The break is empty after a last line that has none.
template <typename Visit> void forEachLine(std::string_view text, Visit&& visit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* start = p;
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        const char* lineEnd = p;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
        visit(std::string_view(start, static_cast<std::size_t>(lineEnd - start)),
              std::string_view(lineEnd, static_cast<std::size_t>(p - lineEnd)));
    }
}

} // namespace rotaplan
