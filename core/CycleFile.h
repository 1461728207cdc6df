#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rotaplan {

class EntryList;

// mapcycle.txt: one entry per line. Reading takes CR LF, a lone CR and a lone LF each as one
// break and stops at the first NUL; writing puts CR LF after every entry.
std::vector<std::string> splitCycleText(std::string_view text);

// The text up to its first NUL, which is all that reading sees.
inline std::string_view readCycleText(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Calls visit(line, lineBreak) for each line of a text that holds no NUL, as reading splits it;
// the break is empty after a last line that has none.
template <typename Visit> void forEachCycleLine(std::string_view text, Visit&& visit) {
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
std::string joinCycleText(const std::vector<std::string>& entries);

// Replaces the list's entries with the file's lines and makes the first one current. When the
// file cannot be opened the list stays as it was.
void loadCycleList(EntryList& cycle, const std::string& path);

// Writes every entry of the list to the file, replacing its content safely.
void saveCycleList(const EntryList& cycle, const std::string& path);

} // namespace rotaplan
