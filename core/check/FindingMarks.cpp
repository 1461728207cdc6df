/*
 * Builds the marks from a check report: every finding is filed under the map it names, under the
 * text of each rotation line it is about, and in a place record, and the finding indices are then
 * sorted by file and line. The first loop fills `maps_` completely before the line pass, so every
 * entry can also take the findings of the map it loads. The line pass walks the cycle text once,
 * in step with the line numbers in ascending order. Entries are keyed by line text, so lines with
 * the same text share one set of findings.
 */
#include "core/check/FindingMarks.h"

#include "core/rotation/CycleFile.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

namespace rotaplan {

namespace {

// Keeps `entry.findings` sorted without duplicates, since a finding can reach an entry through
// several lines and through its map. `worst` only rises when an index is new.
void add(EntryFindings& entry, const std::vector<Finding>& findings, std::size_t finding) {
    const auto at = std::lower_bound(entry.findings.begin(), entry.findings.end(), finding);
    if (at != entry.findings.end() && *at == finding)
        return;
    entry.findings.insert(at, finding);
    entry.worst = std::max(entry.worst, findings[finding].severity);
}

} // namespace

FindingMarks::FindingMarks(const CheckReport& report, const std::string& cycleFile) {
    const std::vector<Finding>& findings = report.findings;
    places_.resize(findings.size());
    // The rotation's lines that findings are about, each with its findings.
    std::map<std::size_t, std::vector<std::size_t>> lines;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        if (!finding.map.empty())
            add(maps_[finding.map], findings, i);
        // A finding in another file, or about no line, keeps only its map. Findings with an empty
        // map were never put into `maps_`.
        if (finding.file != cycleFile || finding.line == 0) {
            places_[i].map = finding.map;
            continue;
        }
        places_[i].line = finding.line;
        lines[finding.line].push_back(i);
        // The other lines also take the finding, but its place records only its main line.
        for (std::size_t other : finding.otherLines)
            lines[other].push_back(i);
    }

    // The lines' texts, read in one pass as the load splits them.
    std::map<std::size_t, std::string> texts;
    // `lines` is ordered, so one iterator moves forward as `number` counts lines from 1. A line
    // number past the end of the text is never matched.
    auto next = lines.begin();
    std::size_t number = 0;
    forEachLine(readCycleText(report.cycleText), [&](std::string_view text, std::string_view) {
        ++number;
        if (next == lines.end() || next->first != number)
            return;
        EntryFindings& entry = entries_[std::string(text)];
        for (std::size_t finding : next->second) {
            add(entry, findings, finding);
            // A finding with an empty map finds nothing here, because `maps_` has no empty key.
            if (const EntryFindings* map = this->map(findings[finding].map)) {
                for (std::size_t about : map->findings)
                    add(entry, findings, about);
            }
        }
        texts.emplace(number, text);
        ++next;
    });
    // A place whose line is 0 or was never reached keeps `entry` empty.
    for (FindingPlace& place : places_) {
        if (const auto text = texts.find(place.line); text != texts.end())
            place.entry = text->second;
    }

    inFileOrder_.resize(findings.size());
    std::iota(inFileOrder_.begin(), inFileOrder_.end(), std::size_t{0});
    // The sort is stable, so findings on the same file and line stay in the check's order.
    std::stable_sort(inFileOrder_.begin(), inFileOrder_.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(findings[a].file, findings[a].line) <
               std::tie(findings[b].file, findings[b].line);
    });
}

} // namespace rotaplan
