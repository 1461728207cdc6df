#include "RotationCheck.h"

#include "CycleFile.h"
#include "ShownText.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace rotaplan {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kMapSuffix = ".bsp";

std::string quoted(std::string_view text) { return "'" + shownText(text) + "'"; }

std::string mapFile(std::string_view name) { return "maps/" + shownText(name) + ".bsp"; }

std::string otherCaseProblem(std::string_view name, std::string_view file) {
    return "its file is maps/" + shownText(file) + ", the server opens " + mapFile(name) +
           " (on a file system where letter case counts)";
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalButCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowered(x) == lowered(y);
           });
}

// FNV-1a over the bytes, with ASCII letters lowered when `fold`, mixed so that its low bits
// can pick a slot.
std::size_t nameHash(std::string_view name, bool fold) {
    std::uint64_t hash = 14695981039346656037u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(fold ? lowered(c) : c);
        hash *= 1099511628211u;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// The catalogue's names, found by their exact bytes, or without regard to letter case. Open
// addressing: every line of the rotation is looked up, and a node per map would cost another
// cache miss each time.
class MapIndex {
public:
    explicit MapIndex(const MapsFolder& maps) {
        exact_.assign(slotCount(maps.names.size()), Slot{});
        maps_.reserve(maps.names.size());
        for (const auto& name : maps.names) {
            Slot& slot = exact_[position(name)];
            if (slot.map == 0) {
                maps_.push_back({name, 0, {}});
                slot = {name.data(), static_cast<std::uint32_t>(name.size()),
                        static_cast<std::uint32_t>(maps_.size())};
            }
            ++maps_[slot.map - 1].files;
        }
        named_.assign(maps_.size(), false);
        for (const auto& file : maps.otherCaseFiles) {
            const std::uint32_t map = find(file.substr(0, file.size() - kMapSuffix.size()));
            if (map != 0 && --maps_[map - 1].files == 0) {
                maps_[map - 1].otherCaseFile = file;
                anyOtherCase_ = true;
            }
        }
    }

    bool contains(std::string_view name) const { return find(name) != 0; }

    // The file of a map whose every file has its extension in other letter case; empty for
    // the others.
    std::string_view otherCaseFile(std::string_view name) const {
        const std::uint32_t map = anyOtherCase_ ? find(name) : 0;
        return map == 0 ? std::string_view() : maps_[map - 1].otherCaseFile;
    }

    // Marks the maps the names name, and gives for each name whether it names one. A large index
    // lies mostly outside the cache, so a lookup waits on memory twice, for the slot and for the
    // name's bytes; done a batch at a time, one step for the whole batch before the next, the
    // waits of a batch overlap instead of queueing.
    std::vector<bool> markNamed(const std::vector<std::string_view>& names) {
        constexpr std::size_t kBatch = 32;
        const std::size_t mask = exact_.size() - 1;
        std::vector<bool> namesMap(names.size());
        Slot slots[kBatch];
        char firstBytes[kBatch];
        for (std::size_t start = 0; start < names.size(); start += kBatch) {
            const std::size_t count = std::min(kBatch, names.size() - start);
            const std::string_view* batch = names.data() + start;
            for (std::size_t i = 0; i < count; ++i)
                slots[i] = exact_[nameHash(batch[i], false) & mask];
            for (std::size_t i = 0; i < count; ++i)
                firstBytes[i] = slots[i].size > 0 ? slots[i].data[0] : '\0';
            for (std::size_t i = 0; i < count; ++i) {
                const std::string_view name = batch[i];
                std::uint32_t map = slots[i].map;
                const bool same =
                    slots[i].size == name.size() &&
                    (name.empty() || (firstBytes[i] == name[0] && slots[i].name() == name));
                // Another name in the first slot: probe on.
                if (map != 0 && !same)
                    map = find(name);
                if (map != 0) {
                    named_[map - 1] = true;
                    namesMap[start + i] = true;
                }
            }
        }
        return namesMap;
    }

    // The maps whose names differ from `name` in letter case alone, in byte order.
    std::vector<std::string_view> sameButCase(std::string_view name) {
        // Built at the first line that needs it: a clean rotation never pays for it.
        const std::size_t mask = exact_.size() - 1;
        if (folded_.empty()) {
            folded_.assign(exact_.size(), 0);
            for (std::uint32_t i = 0; i < maps_.size(); ++i) {
                std::size_t slot = nameHash(maps_[i].name, true) & mask;
                while (folded_[slot] != 0)
                    slot = (slot + 1) & mask;
                folded_[slot] = i + 1;
            }
        }
        std::vector<std::string_view> names;
        for (std::size_t slot = nameHash(name, true) & mask; folded_[slot] != 0;
             slot = (slot + 1) & mask) {
            const std::string_view candidate = maps_[folded_[slot] - 1].name;
            if (candidate != name && equalButCase(candidate, name))
                names.push_back(candidate);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string_view> unnamed() const {
        std::vector<std::string_view> names;
        for (std::size_t i = 0; i < maps_.size(); ++i) {
            if (!named_[i])
                names.push_back(maps_[i].name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    struct Map {
        std::string_view name;
        int files = 0;
        std::string_view otherCaseFile; // one of its files, when none ends in ".bsp" exactly
    };

    // The name itself beside its map, so that telling it from another takes no trip to maps_.
    struct Slot {
        const char* data = nullptr;
        std::uint32_t size = 0;
        std::uint32_t map = 0; // an index into maps_ plus one; 0 is empty

        std::string_view name() const { return {data, size}; }
    };

    // A power of two at least twice the count, so that probe runs stay short.
    static std::size_t slotCount(std::size_t count) {
        std::size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        return size;
    }

    // Where the name's slot is, or the empty one where it would go.
    std::size_t position(std::string_view name) const {
        const std::size_t mask = exact_.size() - 1;
        std::size_t slot = nameHash(name, false) & mask;
        while (exact_[slot].map != 0 && exact_[slot].name() != name)
            slot = (slot + 1) & mask;
        return slot;
    }

    // The name's map, an index into maps_ plus one; 0 when there is none.
    std::uint32_t find(std::string_view name) const { return exact_[position(name)].map; }

    std::vector<Map> maps_;
    std::vector<bool> named_; // apart from maps_: small enough to stay in the cache
    bool anyOtherCase_ = false;
    std::vector<Slot> exact_;
    std::vector<std::uint32_t> folded_; // the same as exact_'s maps, by their lowered names
};

class LineChecker {
public:
    LineChecker(MapIndex& index, RotationReport& report) : index_(index), report_(report) {}

    // The line names no map: says why when a known mistake explains it, and gives the one
    // answer when there is one.
    void diagnose(std::size_t line, std::string_view text) {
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
            report_.fixes.push_back({line, std::string(text), std::nullopt});
            return;
        }
        std::vector<std::string> reasons;
        if (mark)
            reasons.push_back("a byte-order mark at the start");
        const std::size_t last = name.find_last_not_of(kBlanks);
        if (first > 0 || last + 1 < name.size()) {
            reasons.push_back(first == 0                ? "blanks at the end"
                              : last + 1 == name.size() ? "blanks at the start"
                                                        : "blanks at both ends");
            name = name.substr(first, last + 1 - first);
        }
        if (!index_.contains(name) && name.size() > kMapSuffix.size() &&
            equalButCase(name.substr(name.size() - kMapSuffix.size()), kMapSuffix)) {
            name.remove_suffix(kMapSuffix.size());
            reasons.push_back("a '.bsp' suffix, which the server adds itself");
        }

        const std::string start = quoted(text) + " names no map: ";
        if (index_.contains(name)) {
            answer(line, text, start + joined(reasons, ", "), name);
            return;
        }
        const std::vector<std::string_view> sameButCase = index_.sameButCase(name);
        if (sameButCase.size() == 1) {
            reasons.push_back("letter case other than " + fileOf(sameButCase.front()));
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
    // The map's file as it lies in the folder.
    std::string fileOf(std::string_view name) const {
        const std::string_view otherCase = index_.otherCaseFile(name);
        return otherCase.empty() ? mapFile(name) : "maps/" + shownText(otherCase);
    }

    // A name whose only file ends in ".BSP" would be an error still: no answer then.
    void answer(std::size_t line, std::string_view text, const std::string& message,
                std::string_view name) {
        if (const std::string_view otherCase = index_.otherCaseFile(name); !otherCase.empty()) {
            add(line, Severity::Error,
                message + "; " + quoted(name) +
                    " would not do either: " + otherCaseProblem(name, otherCase));
            return;
        }
        add(line, Severity::Error, message + "; did you mean " + quoted(name) + "?");
        report_.fixes.push_back({line, std::string(text), std::string(name)});
    }

    MapIndex& index_;
    RotationReport& report_;
};

// The line on which the load stops at a NUL byte: the last line read when the NUL cuts it, the
// one after it when the NUL starts a line of its own.
std::size_t nulLine(std::string_view text, std::size_t nul, std::size_t linesRead) {
    const bool startsLine = nul == 0 || text[nul - 1] == '\r' || text[nul - 1] == '\n';
    return startsLine ? linesRead + 1 : linesRead;
}

} // namespace

RotationReport checkRotation(std::string_view cycleText, const MapsFolder& maps, bool listUnused) {
    MapIndex index(maps);
    RotationReport report;
    LineChecker checker(index, report);
    std::vector<std::string_view> lines;
    forEachCycleLine(readCycleText(cycleText),
                     [&](std::string_view text, std::string_view) { lines.push_back(text); });
    const std::vector<bool> namesMap = index.markNamed(lines);
    // The last line that named a map, unless a line naming none came after it; empty lines
    // play no part in the rotation.
    std::string_view previousMap;
    std::size_t previousLine = 0; // 0: none
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = lines[i];
        const std::size_t line = i + 1;
        if (!namesMap[i]) {
            checker.diagnose(line, text);
        } else if (std::string_view file = index.otherCaseFile(text); !file.empty()) {
            checker.add(line, Severity::Error,
                        quoted(text) + " names no map: " + otherCaseProblem(text, file));
        }
        if (!isValidUtf8(text))
            checker.add(line, Severity::Warning, "not valid UTF-8: " + quoted(text));
        if (namesMap[i] && previousLine > 0 && previousMap == text) {
            checker.add(line, Severity::Note,
                        quoted(text) + " again, right after line " + std::to_string(previousLine) +
                            ": the map plays twice in a row");
        }
        if (namesMap[i]) {
            previousMap = text;
            previousLine = line;
        } else if (!text.empty()) {
            previousLine = 0;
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
            checker.add(0, Severity::Note, "map " + quoted(name) + " is not in the rotation");
    }
    return report;
}

std::string applyFixes(std::string_view cycleText, const std::vector<LineFix>& fixes) {
    const std::string_view read = readCycleText(cycleText);
    std::string fixed;
    fixed.reserve(cycleText.size());
    auto keep = [&](std::string_view text, std::string_view lineBreak) {
        // A lone CR before removed lines and the LF of an empty line after them would read as
        // one CR LF and swallow the empty line: the CR becomes a CR LF of its own.
        if (text.empty() && lineBreak.starts_with('\n') && fixed.ends_with('\r'))
            fixed += '\n';
        fixed.append(text).append(lineBreak);
    };
    auto fix = fixes.begin();
    std::size_t line = 0;
    forEachCycleLine(read, [&](std::string_view text, std::string_view lineBreak) {
        ++line;
        if (fix == fixes.end() || fix->line != line) {
            keep(text, lineBreak);
            return;
        }
        if (fix->replacement)
            keep(*fix->replacement, lineBreak);
        ++fix;
    });
    fixed.append(cycleText.substr(read.size()));
    return fixed;
}

} // namespace rotaplan
