/*
 * Looks up the last check's findings for a list entry by the entry's text, in the rotation's or
 * the maps' marks, and turns them into tooltip text.
 */
#include "ui/ListMarks.h"

#include "ui/ByteText.h"

#include <QStringList>

namespace rotaplan::ui {

const EntryFindings* ListMarks::of(std::string_view entry) const {
    if (!check_)
        return nullptr;
    const EntryFindings* findings =
        about_ == About::Rotation ? check_->marks.entry(entry) : check_->marks.map(entry);
    // An entry whose findings are notes only counts as unmarked, the same as one the check never
    // saw.
    return findings != nullptr && findings->worst != Severity::Note ? findings : nullptr;
}

QString ListMarks::tooltip(const EntryFindings& findings) const {
    QStringList lines;
    // Each element is an index into the report's findings.
    for (std::size_t finding : findings.findings)
        lines << displayText(findingLine(check_->report.findings[finding]));
    return lines.join(QLatin1Char('\n'));
}

} // namespace rotaplan::ui
