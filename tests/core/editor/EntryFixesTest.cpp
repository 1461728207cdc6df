/*
 * Tests fixEntries, which applies LineFix records to a cycle list, each naming a line counted from
 * 1, the text it had there, and its new text or none to delete it. An entry takes the fix for its
 * own line first; otherwise it takes a fix made for the same text on another line. A fix whose old
 * text no longer matches is skipped. The current entry follows its entry through splits and
 * removals.
 */
#include "core/editor/EntryFixes.h"
#include "core/editor/EntryList.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

namespace rotaplan {
namespace {

using testing::expectListEdits;

// Fixes as the check gives them for the lines they name.
auto fixing(std::vector<LineFix> fixes) {
    // This wraps the fixes as an edit on a list, the form expectListEdits takes.
    return [fixes = std::move(fixes)](EntryList& cycle) { fixEntries(cycle, fixes); };
}

TEST(EntryFixes, EachEntryTakesTheFixOfItsText) {
    const LineFix suffix{2, "cs_office.bsp", "cs_office"};
    // A new text holding CRLF becomes two entries, so every entry after it moves down one; the
    // current entry 2 becomes 3.
    const LineFix comment{1, "de_dust2 // classic", "// classic\r\nde_dust2"};
    expectListEdits({
        {"the list as checked",
         fixing({comment, suffix}),
         {"de_dust2 // classic", "cs_office.bsp", "gone"},
         2,
         {"// classic", "de_dust2", "cs_office", "gone"},
         3},
        {"moved since the check, and the same text once more",
         fixing({suffix}),
         {"cs_office.bsp", "de_dust2", "cs_office.bsp"},
         0,
         {"cs_office", "de_dust2", "cs_office"},
         0},
        {"an entry whose text changed since keeps it",
         fixing({suffix}),
         {"de_dust2", "cs_office"},
         1,
         {"de_dust2", "cs_office"},
         1},
        {"a line the fix removes",
         fixing({{2, "gone", std::nullopt}}),
         {"de_dust2", "gone", "cs_office"},
         2,
         {"de_dust2", "cs_office"},
         1},
        {"the fix of the entry's own line first, another's for the same text elsewhere",
         fixing({{1, "arena", "ARENA"}, {3, "arena", "Arena"}}),
         {"x", "arena", "arena", "arena"},
         -1,
         {"x", "ARENA", "Arena", "ARENA"},
         -1},
    });
}

} // namespace
} // namespace rotaplan
