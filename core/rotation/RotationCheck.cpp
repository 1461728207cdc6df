/*
 * Holds the shared parts of the check: severity and finding text, the pass that notes unnamed
 * maps, the driver that runs the passes, and the writer that applies line fixes. checkRotation
 * builds one MapIndex and hands it to every pass through CheckSubject, so marks left by an earlier
 * pass are seen by later ones.
 */
#include "core/rotation/RotationCheck.h"

#include "core/rotation/CycleFile.h"
#include "core/rotation/MapIndex.h"
#include "core/text/ShownText.h"

namespace rotaplan {

namespace {

class UnusedMapsPass : public CheckPass {
public:
    void run(CheckSubject& subject, RotationReport& report) const override {
        for (std::string_view name : subject.index.unnamed())
            report.findings.push_back({0, Severity::Note,
                                       "map " + quotedText(name) + " is not in the rotation",
                                       subject.cycleFile});
    }
};

} // namespace

const char* severityName(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        // Note falls through to the return after the switch, which also catches any value outside
        // the enum.
        break;
    }
    return "note";
}

std::string findingLine(const Finding& finding) {
    std::string line = finding.file;
    if (finding.line > 0)
        line += ':' + std::to_string(finding.line);
    return line + ": " + severityName(finding.severity) + ": " + finding.message;
}

const CheckPass& unusedMapsPass() {
    static const UnusedMapsPass pass;
    return pass;
}

RotationReport checkRotation(std::string_view cycleText, const MapsFolder& maps,
                             const CheckPasses& passes, const std::string& cycleFile,
                             GameFolder* folder) {
    MapIndex index(maps);
    CheckSubject subject{cycleText, cycleFile, maps, index, folder};
    RotationReport report;
    for (const CheckPass* pass : passes)
        pass->run(subject, report);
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
    // Fixes must come in ascending, distinct line order: the cursor moves only on a match, so a
    // fix whose line is never reached holds back every later one.
    auto fix = fixes.begin();
    std::size_t line = 0;
    forEachLine(read, [&](std::string_view text, std::string_view lineBreak) {
        ++line;
        if (fix == fixes.end() || fix->line != line) {
            keep(text, lineBreak);
            return;
        }
        // A fix without replacement drops both the line and its break.
        if (fix->replacement)
            keep(*fix->replacement, lineBreak);
        ++fix;
    });
    // Bytes past what readCycleText returns are appended untouched.
    fixed.append(cycleText.substr(read.size()));
    return fixed;
}

} // namespace rotaplan
