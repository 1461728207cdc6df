/*
 * Applies a check's fixes to the cycle list: the fixes are indexed by line and by original text,
 * then each row, walked from the last up, is removed or replaced by its fix's lines.
 */
#include "core/editor/EntryFixes.h"

#include "core/editor/EntryList.h"
#include "core/rotation/CycleFile.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace rotaplan {

void fixEntries(EntryList& cycle, const std::vector<LineFix>& fixes) {
    std::unordered_map<std::size_t, const LineFix*> byLine;
    std::unordered_map<std::string_view, const LineFix*> byOriginal;
    for (const LineFix& fix : fixes) {
        // emplace keeps the first fix under a key, so for a repeated line or original the earliest
        // fix in fixes wins.
        byLine.emplace(fix.line, &fix);
        byOriginal.emplace(fix.original, &fix);
    }
    // From the last entry up, so that the rows above stay where they are.
    for (int row = cycle.count() - 1; row >= 0; --row) {
        const std::string& text = cycle.text(row);
        const LineFix* fix = nullptr;
        if (const auto own = byLine.find(static_cast<std::size_t>(row) + 1);
            own != byLine.end() && own->second->original == text)
            fix = own->second;
        else if (const auto same = byOriginal.find(text); same != byOriginal.end())
            fix = same->second;
        if (fix == nullptr)
            continue;
        if (!fix->replacement) {
            cycle.remove(row);
            continue;
        }
        std::vector<std::string> lines = splitCycleText(*fix->replacement);
        // A replacement that splits into no lines still replaces the row, with one empty entry.
        if (lines.empty())
            lines.emplace_back();
        cycle.replace(row, std::move(lines.front()));
        for (std::size_t i = 1; i < lines.size(); ++i)
            cycle.insert(row + static_cast<int>(i), std::move(lines[i]));
    }
}

} // namespace rotaplan
