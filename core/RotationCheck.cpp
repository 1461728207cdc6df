#include "RotationCheck.h"

#include "Collation.h"
#include "CycleFile.h"
#include "ShownText.h"

#include <algorithm>
#include <unordered_map>

namespace rotaplan {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kMapSuffix = ".bsp";

std::string quoted(std::string_view text) { return "'" + shownText(text) + "'"; }

std::string mapFile(std::string_view name) { return "maps/" + shownText(name) + ".bsp"; }

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// The catalogue's names, found by their exact bytes, or without regard to letter case.
class MapIndex {
public:
    struct Map {
        int files = 0;
        std::string_view otherCaseFile; // one of its files, when none ends in ".bsp" exactly
        bool named = false;
    };

    explicit MapIndex(const MapsFolder& maps) {
        maps_.reserve(maps.names.size());
        for (const auto& name : maps.names)
            ++maps_[name].files;
        for (const auto& file : maps.otherCaseFiles) {
            auto it = maps_.find(std::string_view(file).substr(0, file.size() - kMapSuffix.size()));
            if (it != maps_.end() && --it->second.files == 0)
                it->second.otherCaseFile = file;
        }
    }

    // Marks the map as named by the rotation; nothing when there is no such map.
    const Map* markNamed(std::string_view name) {
        auto it = maps_.find(name);
        if (it == maps_.end())
            return nullptr;
        it->second.named = true;
        return &it->second;
    }

    bool contains(std::string_view name) const { return maps_.contains(name); }

    // The maps whose names differ from `name` in letter case alone, in byte order.
    const std::vector<std::string_view>& sameButCase(std::string_view name) {
        // Built at the first line that needs it: a clean rotation never pays for it.
        if (folded_.empty()) {
            for (const auto& entry : maps_)
                folded_[asciiLower(entry.first)].push_back(entry.first);
            for (auto& entry : folded_)
                std::sort(entry.second.begin(), entry.second.end());
        }
        static const std::vector<std::string_view> none;
        auto it = folded_.find(asciiLower(name));
        return it == folded_.end() ? none : it->second;
    }

    std::vector<std::string_view> unnamed() const {
        std::vector<std::string_view> names;
        for (const auto& entry : maps_) {
            if (!entry.second.named)
                names.push_back(entry.first);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::unordered_map<std::string_view, Map> maps_;
    std::unordered_map<std::string, std::vector<std::string_view>> folded_;
};

class LineChecker {
public:
    LineChecker(MapIndex& maps, RotationReport& report) : maps_(maps), report_(report) {}

    // The line names no map: says why when a known mistake explains it, and gives the one
    // answer when there is one.
    void diagnose(std::size_t line, const std::string& text) {
        std::string_view name = text;
        const bool mark = name.starts_with(kByteOrderMark);
        if (mark)
            name.remove_prefix(kByteOrderMark.size());
        const std::size_t first = name.find_first_not_of(kBlanks);
        if (first == std::string_view::npos) {
            std::vector<std::string> content;
            if (mark)
                content.push_back("a byte-order mark");
            if (!name.empty())
                content.push_back("blanks");
            add(line, Severity::Warning,
                content.empty() ? "empty line"
                                : "empty line: nothing but " + joined(content, " and "));
            report_.fixes.push_back({line, text, std::nullopt});
            return;
        }
        std::vector<std::string> reasons;
        if (mark)
            reasons.push_back("a byte-order mark at the start");
        const std::size_t last = name.find_last_not_of(kBlanks);
        if (first > 0 || last + 1 < name.size()) {
            reasons.push_back(first == 0                   ? "blanks at the end"
                              : last + 1 == name.size() ? "blanks at the start"
                                                           : "blanks at both ends");
            name = name.substr(first, last + 1 - first);
        }
        if (!maps_.contains(name) && name.size() > kMapSuffix.size() &&
            asciiLower(name.substr(name.size() - kMapSuffix.size())) == kMapSuffix) {
            name.remove_suffix(kMapSuffix.size());
            reasons.push_back("a '.bsp' suffix, which the server adds itself");
        }

        const std::string start = quoted(text) + " names no map: ";
        if (maps_.contains(name)) {
            answer(line, text, start + joined(reasons, ", "), name);
            return;
        }
        const std::vector<std::string_view>& sameButCase = maps_.sameButCase(name);
        if (sameButCase.size() == 1) {
            reasons.push_back("letter case other than " + mapFile(sameButCase.front()));
            answer(line, text, start + joined(reasons, ", "), sameButCase.front());
        } else if (sameButCase.size() > 1) {
            std::vector<std::string> candidates;
            for (std::string_view candidate : sameButCase)
                candidates.push_back(quoted(candidate));
            reasons.push_back("letter case other than " + std::to_string(sameButCase.size()) +
                              " maps: " + joined(candidates, ", "));
            add(line, Severity::Error, start + joined(reasons, ", "));
        } else {
            add(line, Severity::Error, start + "there is no " + mapFile(text));
        }
    }

    void add(std::size_t line, Severity severity, std::string message) {
        report_.findings.push_back({line, severity, std::move(message)});
    }

private:
    void answer(std::size_t line, const std::string& text, const std::string& message,
                std::string_view name) {
        add(line, Severity::Error, message + "; did you mean " + quoted(name) + "?");
        report_.fixes.push_back({line, text, std::string(name)});
    }

    MapIndex& maps_;
    RotationReport& report_;
};

// The line on which the load stops at a NUL byte: the last line read when the NUL cuts it, the
// one after it when the NUL starts a line of its own.
std::size_t nulLine(std::string_view text, std::size_t nul, std::size_t linesRead) {
    const bool startsLine = nul == 0 || text[nul - 1] == '\r' || text[nul - 1] == '\n';
    return startsLine ? linesRead + 1 : linesRead;
}

} // namespace

RotationReport checkRotation(std::string_view cycleText, const MapsFolder& maps,
                             bool listUnused) {
    const std::vector<std::string> lines = splitCycleText(cycleText);
    MapIndex index(maps);
    RotationReport report;
    LineChecker checker(index, report);
    // The last line that named a map, unless a line naming none came after it; empty lines
    // play no part in the rotation.
    const std::string* previousMap = nullptr;
    std::size_t previousLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        const std::size_t line = i + 1;
        const MapIndex::Map* map = index.markNamed(text);
        const bool namesMap = map != nullptr;
        if (!namesMap) {
            checker.diagnose(line, text);
        } else if (!map->otherCaseFile.empty()) {
            checker.add(line, Severity::Error,
                        quoted(text) + " names no map: its file is maps/" +
                            shownText(map->otherCaseFile) + ", the server opens " + mapFile(text) +
                            " (on a file system where letter case counts)");
        }
        if (!isValidUtf8(text))
            checker.add(line, Severity::Warning, "not valid UTF-8: " + quoted(text));
        if (namesMap && previousMap != nullptr && *previousMap == text) {
            checker.add(line, Severity::Note,
                        quoted(text) + " again, right after line " +
                            std::to_string(previousLine) + ": the map plays twice in a row");
        }
        if (namesMap) {
            previousMap = &text;
            previousLine = line;
        } else if (!text.empty()) {
            previousMap = nullptr;
        }
    }

    if (const std::size_t nul = cycleText.find('\0'); nul != std::string_view::npos) {
        const std::size_t ignored = cycleText.size() - nul - 1;
        checker.add(nulLine(cycleText, nul, lines.size()), Severity::Warning,
                    "a NUL byte ends the rotation here: the " + std::to_string(ignored) +
                        (ignored == 1 ? " byte" : " bytes") + " after it are ignored");
    }
    if (listUnused) {
        for (std::string_view name : index.unnamed())
            checker.add(0, Severity::Note,
                        "map " + quoted(name) + " is not in the rotation");
    }
    return report;
}

std::string applyFixes(std::string_view cycleText, const std::vector<LineFix>& fixes) {
    // Walks the lines as the load splits them, each with the break that ends it.
    const std::string_view read = cycleText.substr(0, cycleText.find('\0'));
    std::string fixed;
    fixed.reserve(cycleText.size());
    auto fix = fixes.begin();
    std::size_t line = 0;
    std::size_t start = 0;
    while (start < read.size()) {
        ++line;
        const std::size_t end = std::min(read.find_first_of("\r\n", start), read.size());
        std::size_t next = end;
        if (next < read.size() && read[next] == '\r')
            ++next;
        if (next < read.size() && read[next] == '\n')
            ++next;
        if (fix != fixes.end() && fix->line == line) {
            if (fix->replacement)
                fixed.append(*fix->replacement).append(read.substr(end, next - end));
            ++fix;
        } else {
            fixed.append(read.substr(start, next - start));
        }
        start = next;
    }
    fixed.append(cycleText.substr(read.size()));
    return fixed;
}

} // namespace rotaplan
