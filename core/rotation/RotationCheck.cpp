#include "core/rotation/RotationCheck.h"

#include "core/folders/GameFiles.h"
#include "core/rotation/CycleFile.h"
#include "core/rotation/MapIndex.h"
#include "core/text/ShownText.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace rotaplan {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kMapSuffix = kMapFileSuffix;

std::string mapFile(std::string_view name) { return mapFileOf(shownText(name)); }

std::string otherCaseProblem(std::string_view name, std::string_view file) {
    return "its file is " + mapsFolderFile(shownText(file)) + ", the server opens " +
           mapFile(name) + " (on a file system where letter case counts)";
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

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
            fs::equalIgnoringAsciiCase(name.substr(name.size() - kMapSuffix.size()), kMapSuffix)) {
            name.remove_suffix(kMapSuffix.size());
            reasons.push_back("a '.bsp' suffix, which the server adds itself");
        }

        const std::string start = quotedText(text) + " names no map: ";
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
                candidates.push_back(quotedText(candidate));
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
        return otherCase.empty() ? mapFile(name) : mapsFolderFile(shownText(otherCase));
    }

    // A name whose only file ends in ".BSP" would be an error still: no answer then.
    void answer(std::size_t line, std::string_view text, const std::string& message,
                std::string_view name) {
        if (const std::string_view otherCase = index_.otherCaseFile(name); !otherCase.empty()) {
            add(line, Severity::Error,
                message + "; " + quotedText(name) +
                    " would not do either: " + otherCaseProblem(name, otherCase));
            return;
        }
        add(line, Severity::Error, message + "; did you mean " + quotedText(name) + "?");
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

namespace {

class RotationLinesPass : public CheckPass {
public:
    void run(CheckSubject& subject, RotationReport& report) const override {
        const std::size_t first = report.findings.size();
        checkLines(subject.cycleText, subject.index, report);
        for (std::size_t i = first; i < report.findings.size(); ++i)
            report.findings[i].file = subject.cycleFile;
    }

private:
    static void checkLines(std::string_view cycleText, MapIndex& index, RotationReport& report) {
        LineChecker checker(index, report);
        std::vector<std::string_view> lines;
        forEachLine(readCycleText(cycleText),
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
                            quotedText(text) + " names no map: " + otherCaseProblem(text, file));
            }
            if (!isValidUtf8(text))
                checker.add(line, Severity::Warning, "not valid UTF-8: " + quotedText(text));
            if (namesMap[i] && previousLine > 0 && previousMap == text) {
                checker.add(line, Severity::Note,
                            quotedText(text) + " again, right after line " +
                                std::to_string(previousLine) + ": the map plays twice in a row");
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
    }
};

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

const CheckPass& rotationLinesPass() {
    static const RotationLinesPass pass;
    return pass;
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
    auto fix = fixes.begin();
    std::size_t line = 0;
    forEachLine(read, [&](std::string_view text, std::string_view lineBreak) {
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
