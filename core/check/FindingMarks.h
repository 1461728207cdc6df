#pragma once

#include "core/check/FolderCheck.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rotaplan {

// The findings of a check about one entry of a list.
struct EntryFindings {
    Severity worst = Severity::Note;
    // Indices into the report's findings, in their order.
    std::vector<std::size_t> findings;
};

// What a finding is about in the lists: an entry of the rotation, or else a map.
struct FindingPlace {
    // The line of the rotation; 0 when the finding is about none.
    std::size_t line = 0;
    // The text of that line as the check read it; nothing when no entry was read from it.
    std::optional<std::string> entry;
    // The map, for a finding about no line of the rotation.
    std::string map;
};

// The findings of a check, by the entries of the two lists they are about. A rotation's entry
// is known by its text: it has the findings of every line that held that text when the check
// read the file, and the findings of the map those lines load. So an entry keeps its findings
// wherever the user moves it, and one whose text the check never read has none. A map is known
// by its name in the maps folder.
class FindingMarks {
public:
    FindingMarks() = default;
    // `cycleFile` is mapcycle.txt as the report's findings name it.
    FindingMarks(const CheckReport& report, const std::string& cycleFile);

    // Nothing when the check found nothing about the entry or the map.
    const EntryFindings* entry(std::string_view text) const { return find(entries_, text); }
    const EntryFindings* map(std::string_view name) const { return find(maps_, name); }

    const FindingPlace& place(std::size_t finding) const { return places_[finding]; }
    // The findings' indices sorted by file, then line; in the check's order within a line.
    const std::vector<std::size_t>& inFileOrder() const { return inFileOrder_; }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    using ByText = std::unordered_map<std::string, EntryFindings, TextHash, std::equal_to<>>;

    static const EntryFindings* find(const ByText& marks, std::string_view text) {
        const auto at = marks.find(text);
        return at == marks.end() ? nullptr : &at->second;
    }

    ByText entries_;
    ByText maps_;
    std::vector<FindingPlace> places_;
    std::vector<std::size_t> inFileOrder_;
};

} // namespace rotaplan
