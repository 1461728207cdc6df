// Any bytes as mapcycle.txt, read as the server reads it and checked against a few maps.
// Properties: every token lies in the text read and its lines count up; the check changes only
// lines it reports, and what it writes reads back as the text with those lines changed.

#include "core/rotation/CycleFile.h"
#include "core/rotation/RotationCheck.h"
#include "core/rotation/RotationReading.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace rotaplan;
using fuzz::require;

void requireInText(const RotationToken& token, std::string_view text) {
    require(token.text.data() >= text.data() &&
                token.text.data() + token.text.size() <= text.data() + text.size(),
            "a token lies in the text read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = readCycleText(bytes);
    const std::size_t lines = splitCycleText(text).size();
    std::size_t lastLine = 1;
    for (const RotationEntry& entry : readRotation(bytes).entries) {
        require(!entry.map.text.empty(), "a map token is not empty");
        requireInText(entry.map, text);
        require(entry.map.line >= lastLine && entry.map.line <= lines, "map lines count up");
        lastLine = entry.map.line;
        if (entry.hasRules()) {
            requireInText(entry.rules, text);
            require(entry.rules.line >= entry.map.line && entry.rules.line <= lines,
                    "rule text is on the map's line or after it");
            lastLine = entry.rules.line;
        }
    }

    static const MapsFolder maps{{"de_a", "De_B", "c", "d_e"}, {"c.BSP"}};
    const RotationReport report = checkRotation(bytes, maps, {&rotationLinesPass()});
    std::vector<std::string> kept = splitCycleText(bytes);
    for (const LineFix& fix : report.fixes) {
        require(std::any_of(report.findings.begin(), report.findings.end(),
                            [&](const Finding& f) { return f.line == fix.line; }),
                "a fixed line is a reported one");
        require(fix.line >= 1 && fix.line <= kept.size() && kept[fix.line - 1] == fix.original,
                "a fix names its line as it is");
        require(fix.replacement.has_value(), "a fix removes no line");
        kept[fix.line - 1] = *fix.replacement;
    }
    std::string expected;
    for (const std::string& line : kept)
        expected += line + "\r\n";
    require(splitCycleText(applyFixes(bytes, report.fixes)) == splitCycleText(expected),
            "the fixed text reads as the lines with their fixes");
    return 0;
}
