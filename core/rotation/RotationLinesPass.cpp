/*
 * Reads the cycle text as the server does and turns each entry, and each oddity of the reading,
 * into findings and fixes. run hands the entries from readRotation to the index in batches, so
 * markNamed records which names hit a map before EntryChecker judges each entry in reading order.
 * EntryChecker gathers the entries of one split word into a single finding, checks map names and
 * rule text, and notes repeats. RotationFindings collects findings and per-line edits, and its
 * finish sorts them and merges each line's edits into one LineFix. A NUL byte adds a warning of
 * its own.
 */
#include "core/rotation/CycleFile.h"
#include "core/rotation/MapIndex.h"
#include "core/rotation/MapNameCheck.h"
#include "core/rotation/RotationCheck.h"
#include "core/rotation/RotationReading.h"
#include "core/rotation/RuleText.h"
#include "core/text/ShownText.h"

#include <algorithm>
#include <tuple>

namespace rotaplan {

namespace {

constexpr std::string_view kLineBreaks = "\r\n";

// A line of the text as the load splits it: [begin, end), then its break.
struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view lineBreak;
};

// Example: in the bytes a CR LF b c LF with at 4, the last break before it is the LF at 2, so
// begin is 3, end is 5 and the break is that LF. A CR alone counts as a break here, and a line
// ending at the text's end gets an empty break.
TextLine lineAround(std::string_view text, std::size_t at) {
    TextLine line;
    const std::size_t before =
        at == 0 ? std::string_view::npos : text.find_last_of(kLineBreaks, at - 1);
    line.begin = before == std::string_view::npos ? 0 : before + 1;
    line.end = std::min(text.find_first_of(kLineBreaks, at), text.size());
    line.lineBreak = text.substr(line.end, text.substr(line.end, 2) == "\r\n" ? 2 : 1);
    return line;
}

std::size_t offsetOf(const RotationToken& token, std::string_view text) {
    // Valid only when the token's text views into the same buffer as text, since the offset is a
    // pointer difference.
    return static_cast<std::size_t>(token.text.data() - text.data());
}

// Where the token ends in the text, its closing quote included.
std::size_t endOf(const RotationToken& token, std::string_view text) {
    const std::size_t end = offsetOf(token, text) + token.text.size();
    // A quote left open to the end of the text has no closing byte to count.
    return token.quoted && end < text.size() ? end + 1 : end;
}

bool isNumber(std::string_view text) {
    // Digits only: a sign, a blank or an empty value is not a number.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// A change inside one line: the bytes [begin, end) of the text become `text`.
struct Edit {
    std::size_t line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
};

class RotationFindings {
public:
    RotationFindings(std::string_view text, const std::string& file, RotationReport& report)
        : text_(text), file_(file), report_(report), first_(report.findings.size()) {}

    void add(std::size_t line, Severity severity, std::string message, std::string map = {}) {
        report_.findings.push_back({line, severity, std::move(message), file_, std::move(map)});
    }

    void edit(std::size_t line, std::size_t begin, std::size_t end, std::string text) {
        edits_.push_back({line, begin, end, std::move(text)});
    }

    // The findings in line order, and every line's edits as one fix.
    void finish() {
        // A stable sort keeps the findings of one line in the order they were added.
        std::stable_sort(report_.findings.begin() + static_cast<std::ptrdiff_t>(first_),
                         report_.findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
        std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) {
            return std::tie(a.line, a.begin, a.end) < std::tie(b.line, b.begin, b.end);
        });
        // Edits are grouped by line, the line being found from each group's first edit, and the
        // unchanged bytes between edits are copied around them. Example: a map followed by a
        // comment gets an insertion at the line's start and a deletion from the map's end, giving
        // the comment, its break, then the map.
        for (auto edit = edits_.begin(); edit != edits_.end();) {
            const TextLine line = lineAround(text_, edit->begin);
            std::string replacement;
            std::size_t at = line.begin;
            const std::size_t number = edit->line;
            for (; edit != edits_.end() && edit->line == number; ++edit) {
                replacement.append(text_.substr(at, edit->begin - at)).append(edit->text);
                at = edit->end;
            }
            // The fix covers the line without its break, which applyFixes keeps as it was.
            replacement.append(text_.substr(at, line.end - at));
            report_.fixes.push_back({number,
                                     std::string(text_.substr(line.begin, line.end - line.begin)),
                                     std::move(replacement)});
        }
    }

private:
    std::string_view text_;
    const std::string& file_;
    RotationReport& report_;
    std::size_t first_;
    std::vector<Edit> edits_;
};

// A word of the text, between ASCII blanks, that the server reads as more than one name, and
// the entries it reads from it.
struct SplitWord {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t line = 0;
    std::vector<std::string> entries;
};

// Each entry in turn, as the reading gives them.
class EntryChecker {
public:
    EntryChecker(std::string_view text, MapIndex& index, RotationFindings& out)
        : text_(text), index_(index), out_(out) {}

    void check(const RotationEntry& entry, bool namesMap) {
        bool loads = false;
        if (!inSplitWord(entry)) {
            // The batch looked up the name cut to kMapNameBytes, so for a longer name its mark is
            // not trusted and the name is judged in full.
            loads = checkMap(entry, namesMap && entry.map.text.size() <= kMapNameBytes);
            if (entry.hasRules())
                checkRules(entry, loads);
        }
        const std::string_view name = mapNameRead(entry.map.text);
        // Repeats compare the bytes of the names as read, so names that differ only in letter case
        // are not taken for one map.
        if (loads && previousLine_ > 0 && previousMap_ == name) {
            out_.add(entry.map.line, Severity::Note,
                     quotedText(name) + " again, right after line " +
                         std::to_string(previousLine_) + ": the map plays twice in a row");
        }
        // An entry that loads nothing, or lies in a split word, clears the previous map, so a
        // repeat across it is not noted.
        previousMap_ = loads ? name : std::string_view();
        previousLine_ = loads ? entry.map.line : 0;
    }

    // What the reading found besides its entries.
    void finish(const RotationReading& reading) {
        // Reports a split word still open after the last entry.
        reportSplitWord();
        for (const RotationToken& run : reading.skipped) {
            // Glued to a token, it is part of a split name; invisible, such as a no-break
            // space, it is a blank to the eye too.
            if (!isGluedToken(run, text_) && shownText(run.text) == run.text)
                out_.add(run.line, Severity::Error,
                         quotedText(run.text) +
                             " is no name to the server: it takes bytes from 0x80 up for blanks");
        }
        if (reading.stoppedAt > 0)
            out_.add(reading.stoppedAt, Severity::Error,
                     "an empty quoted name ends the server's reading here: it reads no map "
                     "after it");
    }

private:
    // Whether the entry is read from a word the server splits: the entries of one such word
    // are described together, in one finding.
    bool inSplitWord(const RotationEntry& entry) {
        auto inWord = [&](const RotationToken& token) {
            const std::size_t at = offsetOf(token, text_);
            return !token.text.empty() && at >= split_.begin && at < split_.end;
        };
        // An open word is reported as soon as an entry falls outside it; rule text from a later
        // line is never tested against the word.
        if (!split_.entries.empty() &&
            !(inWord(entry.map) || (!entry.swallowsLine() && inWord(entry.rules))))
            reportSplitWord();
        // A new word starts only from a glued map token or glued rule text on the map's own line;
        // swallowed rule text cannot start one.
        if (split_.entries.empty()) {
            const RotationToken* glued = nullptr;
            if (isGluedToken(entry.map, text_))
                glued = &entry.map;
            else if (entry.hasRules() && !entry.swallowsLine() && isGluedToken(entry.rules, text_))
                glued = &entry.rules;
            if (glued == nullptr)
                return false;
            startSplitWord(*glued);
        }
        std::string part = quotedText(entry.map.text);
        if (entry.hasRules()) {
            part += " with rule text " + quotedText(entry.rules.text);
            if (entry.swallowsLine())
                part += " from line " + std::to_string(entry.rules.line);
        }
        split_.entries.push_back(std::move(part));
        return true;
    }

    void startSplitWord(const RotationToken& glued) {
        std::size_t begin = offsetOf(glued, text_);
        std::size_t end = begin + glued.text.size();
        // The word never widens back into a leading byte-order mark.
        const std::size_t floor = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
        auto wordByte = [&](std::size_t at) {
            // Any byte above space, those from 0x80 up included, belongs to the word. Example: in
            // "ab(cd) x" with "cd" glued, the word widens to "ab(cd)".
            return static_cast<unsigned char>(text_[at]) > 0x20;
        };
        while (begin > floor && wordByte(begin - 1))
            --begin;
        while (end < text_.size() && wordByte(end))
            ++end;
        split_ = {begin, end, glued.line, {}};
    }

    void reportSplitWord() {
        if (split_.entries.empty())
            return;
        const std::string_view word = text_.substr(split_.begin, split_.end - split_.begin);
        std::vector<std::string> takes;
        // Each reason is named once, however often its byte occurs, and the one-byte characters
        // are listed in the order of the set, not of the word.
        if (std::any_of(word.begin(), word.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            takes.push_back("bytes from 0x80 up for blanks");
        std::vector<std::string> oneByte;
        for (char c : std::string_view("{}()',")) {
            if (word.find(c) != std::string_view::npos)
                oneByte.push_back(quotedText(std::string_view(&c, 1)));
        }
        if (!oneByte.empty())
            takes.push_back(joined(oneByte, " and ") + (oneByte.size() == 1
                                                            ? " for a name of its own"
                                                            : " for names of their own"));
        out_.add(split_.line, Severity::Error,
                 quotedText(word) + " is split: the server " +
                     (takes.empty() ? "" : "takes " + joined(takes, ", and ") + ", and ") +
                     "reads " + joined(split_.entries, ", then "));
        // Clearing the word lets the next glued token start a new one.
        split_ = {};
    }

    // A quoted token that runs to the end of the text: nothing closed it.
    bool isUnclosed(const RotationToken& token) const {
        return token.quoted && offsetOf(token, text_) + token.text.size() == text_.size();
    }

    // The map token's findings; gives whether the server loads a map by it.
    bool checkMap(const RotationEntry& entry, bool namesMap) {
        if (isUnclosed(entry.map)) {
            out_.add(entry.map.line, Severity::Error,
                     "nothing closes the quote that opens here: the server reads all the rest "
                     "of the file as one map's name");
            return false;
        }
        // The batch lookup already found the name and its file has no other-case extension, so
        // there is nothing to report.
        if (namesMap && index_.otherCaseFile(entry.map.text).empty())
            return true;
        // With false, a ".bsp" suffix is kept as part of the name, as this pass reads the list.
        const NameVerdict verdict = judgeMapName(entry.map.text, index_, false);
        // When the batch did not mark the name, a map the verdict reaches, by letter case or from
        // a cut name, is marked here.
        if (!verdict.map.empty() && !namesMap)
            index_.markNamed(verdict.map);
        if (!verdict.message.empty())
            out_.add(entry.map.line, verdict.severity, verdict.message,
                     verdict.aboutMapFile ? std::string(verdict.map) : std::string());
        if (verdict.answer) {
            const std::size_t at = offsetOf(entry.map, text_);
            // The edit covers the token's own bytes, not its quotes, so a quoted name stays
            // quoted.
            out_.edit(entry.map.line, at, at + entry.map.text.size(), *verdict.answer);
        }
        return verdict.loads;
    }

    void checkRules(const RotationEntry& entry, bool loads) {
        const std::string map = quotedText(entry.map.text);
        const std::string reads =
            "reads " + quotedText(entry.rules.text) + " as the rule text of " + map;
        if (entry.swallowsLine()) {
            reportSwallowed(entry, reads + ", not as a map");
            return;
        }
        if (isUnclosed(entry.rules)) {
            out_.add(entry.rules.line, Severity::Error,
                     "nothing closes the quote that opens here: the server reads all the rest "
                     "of the file as the rule text of " +
                         map);
            return;
        }
        const std::vector<RulePair> pairs = readRulePairs(entry.rules.text);
        // Rule text with no key/value pair is judged as a map name: if it would load or has one
        // answer, it is a second map on the line and an error; otherwise it is a warning, given
        // only when the map itself loads.
        if (pairs.empty()) {
            const NameVerdict other = judgeMapName(entry.rules.text, index_, false);
            const std::string follows =
                quotedText(entry.rules.text) + " follows " + map + " on its line: the server ";
            if (other.loads || other.answer) {
                out_.add(entry.map.line, Severity::Error,
                         follows + reads + ", not as a map; each map needs a line of its own");
            } else if (loads) {
                out_.add(entry.map.line, Severity::Warning,
                         follows + reads + ", which it expects as \\key\\value pairs");
            }
            return;
        }
        // Rule values are checked only for a map that loads.
        if (loads)
            checkRuleText(entry, pairs);
    }

    // The rule text comes from a later line: what made the server look past the map's line.
    void reportSwallowed(const RotationEntry& entry, const std::string& reads) {
        const std::string start = quotedText(entry.map.text) + " swallows line " +
                                  std::to_string(entry.rules.line) + ": ";
        const std::size_t mapEnd = endOf(entry.map, text_);
        std::size_t at = mapEnd;
        bool loneCr = false;
        // Scans the blanks after the map up to an LF, noting any CR; a CR there means the line did
        // not end for the server.
        while (at < text_.size() && text_[at] != '\n' && isCSpace(text_[at])) {
            loneCr = loneCr || text_[at] == '\r';
            ++at;
        }
        if (loneCr) {
            out_.add(entry.map.line, Severity::Error,
                     start +
                         "the server ends lines at LF only, not at the lone CR after it, "
                         "and " +
                         reads);
            return;
        }
        // The first non-blank byte that does not start a comment is quoted in the message as the
        // text the server takes.
        if (text_.substr(at, 2) != "//") {
            out_.add(entry.map.line, Severity::Error,
                     start + "after it on its line comes " + quotedText(text_.substr(at, 1)) +
                         ", which the server skips as a blank but takes for more text, so it " +
                         reads);
            return;
        }
        // The comment moves when it is on the map's own line, to the end of a line that LF ends.
        const TextLine line = lineAround(text_, at);
        // A map token holding CR or LF spans lines, and a line ended by a lone CR or by the end of
        // the text has no LF, so neither gets a fix.
        const bool movable = line.lineBreak.ends_with('\n') &&
                             entry.map.text.find_first_of(kLineBreaks) == std::string_view::npos;
        out_.add(entry.map.line, Severity::Error,
                 start + "with a comment after it on its line, the server " + reads +
                     (movable ? "; the comment belongs on a line of its own" : ""));
        if (!movable)
            return;
        // Above the line, and after a byte-order mark that starts the text, which must stay
        // first.
        const std::size_t above = line.begin == 0 && text_.starts_with(kByteOrderMark)
                                      ? kByteOrderMark.size()
                                      : line.begin;
        // Two edits on one line: the comment and its break go in above the line, and everything
        // from the map's end to the line's end goes, the blanks before the comment included;
        // finish merges them into one fix.
        out_.edit(entry.map.line, above, above,
                  std::string(text_.substr(at, line.end - at)) + std::string(line.lineBreak));
        out_.edit(entry.map.line, mapEnd, line.end, "");
    }

    void checkRuleText(const RotationEntry& entry, const std::vector<RulePair>& pairs) {
        const std::string of = " in the rule text of " + quotedText(entry.map.text);
        const std::size_t line = entry.map.line;
        // Overlong rule text is only warned about; its bounds and commands are still checked.
        if (entry.rules.text.size() > kRuleTextBytes)
            out_.add(line, Severity::Warning,
                     "the rule text of " + quotedText(entry.map.text) + " is " +
                         std::to_string(entry.rules.text.size()) +
                         " bytes long: the server keeps its first " +
                         std::to_string(kRuleTextBytes));
        int bounds[2] = {0, 0};
        const std::string_view keys[2] = {kMinPlayers, kMaxPlayers};
        for (int k = 0; k < 2; ++k) {
            const std::optional<std::string_view> value = ruleValue(pairs, keys[k]);
            if (!value)
                continue;
            // playerBound gives the value the server takes, 0 meaning no bound, and the warning
            // quotes it for a value that is not a number.
            bounds[k] = playerBound(*value);
            if (!isNumber(*value))
                out_.add(line, Severity::Warning,
                         std::string(keys[k]) + " " + quotedText(*value) + of +
                             " is not a number: the server takes it for " +
                             (bounds[k] == 0 ? "0, no bound" : std::to_string(bounds[k])));
        }
        // Both bounds must be set, since 0 on either side means no bound. Example: minplayers 12
        // with maxplayers 8 gives the warning.
        if (bounds[0] > 0 && bounds[1] > 0 && bounds[0] > bounds[1])
            out_.add(line, Severity::Warning,
                     "minplayers " + std::to_string(bounds[0]) + " is above maxplayers " +
                         std::to_string(bounds[1]) + of + ": no number of players meets both");
        std::vector<std::string> commands;
        for (const std::string& command : ruleCommands(pairs))
            commands.push_back(quotedText(command));
        if (!commands.empty())
            out_.add(line, Severity::Note,
                     "when " + quotedText(entry.map.text) + " starts, the server runs " +
                         joined(commands, ", "));
    }

    std::string_view text_;
    MapIndex& index_;
    RotationFindings& out_;
    SplitWord split_;
    // The last map the server plays, unless an entry that it skips came after it.
    std::string_view previousMap_;
    std::size_t previousLine_ = 0; // 0: none
};

// The line on which the load stops at a NUL byte: the last line read when the NUL cuts it, the
// one after it when the NUL starts a line of its own.
std::size_t nulLine(std::string_view text, std::size_t nul) {
    // Counts the lines before the NUL; when the NUL follows a letter, that count is its line, and
    // when it follows a CR or LF, or opens the text, it starts the next one.
    std::size_t lines = 0;
    forEachLine(text.substr(0, nul), [&](std::string_view, std::string_view) { ++lines; });
    const bool startsLine = nul == 0 || text[nul - 1] == '\r' || text[nul - 1] == '\n';
    return startsLine ? lines + 1 : lines;
}

class RotationLinesPass : public CheckPass {
public:
    void run(CheckSubject& subject, RotationReport& report) const override {
        const std::string_view text = readCycleText(subject.cycleText);
        RotationFindings out(text, subject.cycleFile, report);
        EntryChecker checker(text, subject.index, out);

        // The maps are looked up a batch at a time, and no entry is kept longer.
        RotationEntry batch[MapIndex::kBatch];
        std::string_view names[MapIndex::kBatch];
        bool namesMap[MapIndex::kBatch];
        std::size_t count = 0;
        auto checkBatch = [&] {
            // markNamed fills namesMap for the whole batch before any entry is checked, so
            // checkMap can rely on it.
            subject.index.markNamed({names, count}, {namesMap, count});
            for (std::size_t i = 0; i < count; ++i)
                checker.check(batch[i], namesMap[i]);
            count = 0;
        };
        const RotationReading reading = readRotation(text, [&](const RotationEntry& entry) {
            batch[count] = entry;
            // The cut name is looked up, as the server reads it.
            names[count] = mapNameRead(entry.map.text);
            if (++count == MapIndex::kBatch)
                checkBatch();
        });
        // Checks the entries left in a partial batch.
        checkBatch();
        // Must follow the last batch, so a split word still open at the end is reported after its
        // entries.
        checker.finish(reading);

        if (const std::size_t nul = subject.cycleText.find('\0'); nul != std::string_view::npos) {
            // Counts from the full text, not the read part: a NUL followed by "xyz" ignores 3
            // bytes.
            const std::size_t ignored = subject.cycleText.size() - nul - 1;
            out.add(nulLine(subject.cycleText, nul), Severity::Warning,
                    "a NUL byte ends the rotation here: the " + std::to_string(ignored) +
                        (ignored == 1 ? " byte" : " bytes") + " after it are ignored");
        }
        // Comes last, so the NUL warning is sorted in among the line findings and every edit is
        // merged.
        out.finish();
    }
};

} // namespace

const CheckPass& rotationLinesPass() {
    static const RotationLinesPass pass;
    return pass;
}

} // namespace rotaplan
