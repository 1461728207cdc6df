/*
 * Judges one map name from a rotation against the map index and builds the verdict that the
 * rotation pass turns into findings and fixes. The name is first cut to what the reader keeps, and
 * a cut name is an error at once. Otherwise a '.bsp' suffix is stripped only when the name as
 * written is no map. The stripped name is then matched exactly, and failing that by letter case
 * alone. A single candidate yields an answer to write instead, while several yield only a list.
 */
#include "core/rotation/MapNameCheck.h"

#include "core/folders/GameFiles.h"
#include "core/rotation/MapIndex.h"
#include "core/rotation/RotationReading.h"
#include "core/text/ShownText.h"
#include "fs/AsciiCase.h"

#include <vector>

namespace rotaplan {

namespace {

constexpr std::string_view kForDownloads =
    "the server finds it, but players can't download it from a web mirror, where letter case "
    "counts";

std::string mapFile(std::string_view name) { return mapFileOf(shownText(name)); }

// The map's file as it lies in the folder.
std::string fileOf(MapIndex& index, std::string_view map) {
    // An empty view means the index knows no file of this map whose extension is in other letter
    // case, so the plain map file is named instead.
    const std::string_view otherCase = index.otherCaseFile(map);
    return otherCase.empty() ? mapFile(map) : mapsFolderFile(shownText(otherCase));
}

// Quotes each name and joins them with ", " in the given order; an empty list gives an empty
// string.
std::string listed(const std::vector<std::string_view>& maps) {
    std::string text;
    for (std::string_view map : maps)
        text += (text.empty() ? "" : ", ") + quotedText(map);
    return text;
}

bool hasBspSuffix(std::string_view name) {
    // The name must be strictly longer than the suffix, so a bare ".bsp" is never stripped to an
    // empty name; the compare ignores ASCII case, so "de_x.BSP" counts.
    return name.size() > kMapFileSuffix.size() &&
           fs::equalIgnoringAsciiCase(name.substr(name.size() - kMapFileSuffix.size()),
                                      kMapFileSuffix);
}

} // namespace

NameVerdict judgeMapName(std::string_view written, MapIndex& index, bool takesBspSuffix) {
    NameVerdict verdict;
    const std::string_view read = mapNameRead(written);
    // A cut name gets no suffix or case answer: the message names what the kept prefix reaches,
    // and loads says whether that prefix finds a map exactly or by letter case.
    if (read.size() < written.size()) {
        verdict.map = index.mapLoaded(read);
        verdict.loads = index.contains(read) || !index.sameButCase(read).empty();
        verdict.severity = Severity::Error;
        verdict.message = quotedText(written) + " is " + std::to_string(written.size()) +
                          " bytes long: only its first " + std::to_string(kMapNameBytes) +
                          " are read, " + quotedText(read) +
                          (verdict.loads ? ", another map" : ", which names no map");
        return verdict;
    }
    std::string_view name = read;
    // Stripped only when the name as written is no map, so a map whose own name ends in ".bsp"
    // keeps it. Example: "de_x.BSP" with only de_x in the index becomes "de_x"; with
    // takesBspSuffix false that is a fault with answer "de_x" and no load.
    const bool suffix = !index.contains(name) && hasBspSuffix(name);
    if (suffix)
        name.remove_suffix(kMapFileSuffix.size());
    const bool suffixFault = suffix && !takesBspSuffix;
    const std::string start = quotedText(written) + " names no map: ";
    const std::string suffixReason = "a '.bsp' suffix, which the server adds itself";

    if (index.contains(name)) {
        verdict.loads = !suffixFault;
        if (verdict.loads)
            verdict.map = index.mapLoaded(name);
        if (suffixFault) {
            verdict.severity = Severity::Error;
            verdict.message = start + suffixReason + "; did you mean " + quotedText(name) + "?";
            verdict.answer = std::string(name);
        } else if (const std::string_view file = index.otherCaseFile(name); !file.empty()) {
            verdict.severity = Severity::Warning;
            verdict.aboutMapFile = true;
            verdict.message =
                quotedText(written) + " names maps/" + shownText(file) +
                ", whose extension is in other letter case: " + std::string(kForDownloads);
        }
        return verdict;
    }

    const std::vector<std::string_view> others = index.sameButCase(name);
    if (others.empty()) {
        verdict.severity = Severity::Error;
        // Names the file of the name as read, suffix included, not the stripped name.
        verdict.message = start + "there is no " + mapFile(read);
        return verdict;
    }
    verdict.loads = !suffixFault;
    if (suffixFault) {
        verdict.severity = Severity::Error;
        verdict.message =
            start + suffixReason + ", letter case other than " +
            (others.size() == 1 ? fileOf(index, others.front())
                                : std::to_string(others.size()) + " maps: " + listed(others));
    } else {
        verdict.severity = Severity::Warning;
        verdict.message =
            quotedText(written) + " names " +
            (others.size() == 1
                 ? fileOf(index, others.front()) +
                       " in other letter case: " + std::string(kForDownloads)
                 : std::to_string(others.size()) + " maps in other letter case: " + listed(others) +
                       ": the server finds one of them, but players can't "
                       "download it from a web mirror, where letter case counts");
    }
    // With several maps that differ only in case there is no single answer, so map stays empty and
    // no fix is offered.
    if (others.size() == 1) {
        if (!suffixFault)
            verdict.map = others.front();
        verdict.message += "; did you mean " + quotedText(others.front()) + "?";
        verdict.answer = std::string(others.front());
    }
    return verdict;
}

} // namespace rotaplan
