/*
 * Checks that FindingMarks, built from a folder check's report and the rotation file's path, ties
 * each finding to the rotation entry or map it is about. Each test builds a small game folder,
 * runs checkFolder on it, builds the marks and reads them back through entry(), map(), place() and
 * inFileOrder(). described() turns the marks of one entry or map into text, its worst severity and
 * then its findings' lines, so one string holds a whole expectation. The table test rebuilds
 * cstrike before every case so no case sees the files of the one before.
 */
#include "core/check/FindingMarks.h"

#include "core/folders/LocalGameFolder.h"
#include "tests/support/FindingLines.h"
#include "tests/support/SmallGameFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace rotaplan {
namespace {

using testing::findingLines;
using testing::writeBytes;
using Lines = std::vector<std::string>;

// ARENA2.BSP has its extension in upper case, which the fourth case relies on; cs_office.bsp is
// overwritten with an HTML page in every case.
const Lines kMaps = {"de_dust2.bsp", "cs_office.bsp", "ARENA2.BSP"};

const std::string kReadOnce =
    "cstrike/mapcycle.txt: note: no plugin here reads the rotation again: the server reads it "
    "once, at its first map change, so it plays an edited rotation only after a restart or a "
    "change of mapcyclefile\n";
// The finding the check gives cs_office.bsp once the test writes '<html>' into it; its text is
// compared as it stands.
const std::string kOfficeBroken =
    "cstrike/maps/cs_office.bsp: error: not a GoldSrc map: an HTML page (it starts '<htm'): the "
    "server stops (\"has wrong version number (1836345404 should be 30)\")\n";

// What the marks say of one entry or map: its worst finding and the findings, or "none".
std::string described(const CheckReport& report, const EntryFindings* marked) {
    // A null pointer means the marks hold nothing for that text or name, which the cases spell as
    // "none".
    if (marked == nullptr)
        return "none";
    std::vector<Finding> findings;
    // marked->findings holds indexes into report.findings, so each one is looked up to print it.
    for (std::size_t i : marked->findings)
        findings.push_back(report.findings[i]);
    // Worst severity on the first line, then each finding on a line of its own, as findingLines
    // writes them.
    return std::string(severityName(marked->worst)) + "\n" + findingLines(findings);
}

using Expected = std::vector<std::pair<std::string, std::string>>;

// One rotation text and what the marks should say of chosen entries, keyed by their exact line
// text, and of maps, keyed by name.
struct MarksCase {
    const char* name;
    std::string cycle;
    // Entries of the rotation, then maps, each with what its marks say.
    Expected entries;
    Expected maps;
};

const MarksCase kMarksCases[] = {
    {"a broken map on two lines written differently: both carry its findings",
     "cs_office\r\nde_dust2\r\n cs_office\t\r\n",
     {{"cs_office",
       "error\n" + kOfficeBroken +
           "cstrike/mapcycle.txt:1: note: 'cs_office' is in the rotation here (and on line 3)\n"},
      {" cs_office\t",
       "error\n" + kOfficeBroken +
           "cstrike/mapcycle.txt:1: note: 'cs_office' is in the rotation here (and on line 3)\n"},
      {"de_dust2", "none"}},
     {{"cs_office",
       "error\n" + kOfficeBroken +
           "cstrike/mapcycle.txt:1: note: 'cs_office' is in the rotation here (and on line 3)\n"},
      {"de_dust2", "none"}}},
    {"one text on two lines has the findings of both",
     "gone\r\nde_dust2\r\ngone\r\n",
     {{"gone", "error\n"
               "cstrike/mapcycle.txt:1: error: 'gone' names no map: there is no maps/gone.bsp\n"
               "cstrike/mapcycle.txt:3: error: 'gone' names no map: there is no maps/gone.bsp\n"}},
     {{"gone", "none"}}},
    {"a line that swallows the next is marked, not the line it swallows",
     "de_dust2 // classic\r\nde_dust2\r\n",
     {{"de_dust2 // classic",
       "error\ncstrike/mapcycle.txt:1: error: 'de_dust2' swallows line 2: with a comment after "
       "it on its line, the server reads 'de_dust2' as the rule text of 'de_dust2', not as a "
       "map; the comment belongs on a line of its own\n"},
      {"de_dust2", "none"}},
     {{"de_dust2", "none"}}},
    {"a fault in the map file's name marks the entry and the map",
     "ARENA2\r\n",
     {{"ARENA2", "warning\ncstrike/mapcycle.txt:1: warning: 'ARENA2' names maps/ARENA2.BSP, "
                 "whose extension is in other letter case: the server finds it, but players "
                 "can't download it from a web mirror, where letter case counts\n"}},
     {{"ARENA2", "warning\ncstrike/mapcycle.txt:1: warning: 'ARENA2' names maps/ARENA2.BSP, "
                 "whose extension is in other letter case: the server finds it, but players "
                 "can't download it from a web mirror, where letter case counts\n"}}},
    {"notes alone are kept, with nothing worse",
     "de_dust2\r\nde_dust2\r\n",
     {{"de_dust2", "note\ncstrike/mapcycle.txt:2: note: 'de_dust2' again, right after line 1: "
                   "the map plays twice in a row\n"}},
     {}},
    {"the file's own findings are about no entry", "", {{"", "none"}}, {}},
};

class FindingMarksTest : public testing::SmallGameFolders {
protected:
    // Runs checkFolder with a default request on the folder named cstrike, the one makeGameFolder
    // writes.
    CheckReport check() {
        LocalGameFolder folder("cstrike");
        return checkFolder({}, folder);
    }
};

TEST_F(FindingMarksTest, EntriesAndMapsCarryTheFindingsAboutThem) {
    for (const MarksCase& c : kMarksCases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty cstrike, so no map or rotation of the previous case
        // remains.
        std::filesystem::remove_all(dir.path() / "cstrike");
        makeGameFolder(c.cycle, kMaps);
        // Written after makeGameFolder so it replaces cs_office.bsp with HTML bytes, which gives
        // each case the kOfficeBroken finding.
        writeBytes(dir.file("cstrike/maps/cs_office.bsp"), "<html>");
        const CheckReport report = check();
        // The rotation's path lets the marks tell the rotation's findings from those of map files.
        const FindingMarks marks(report, "cstrike/mapcycle.txt");
        for (const auto& [text, expected] : c.entries)
            EXPECT_EQ(described(report, marks.entry(text)), expected) << "entry '" << text << "'";
        for (const auto& [name, expected] : c.maps)
            EXPECT_EQ(described(report, marks.map(name)), expected) << "map '" << name << "'";
    }
}

// Each finding of the sample folder, in the check's order, and what it points at.
TEST_F(FindingMarksTest, EachFindingPointsAtItsEntryOrItsMapAndTheyAreListedByFileAndLine) {
    // The sample folder yields four findings; expected lists them in the check's order.
    dir.copyExampleGameFolder();
    const CheckReport report = check();
    const FindingMarks marks(report, "cstrike/mapcycle.txt");
    struct Place {
        std::size_t line;
        std::optional<std::string> entry;
        std::string map;
    };
    // A line of 0 goes with a finding that has no line number, and map is empty unless the finding
    // is about a map file.
    const std::vector<Place> expected = {{3, "ARENA2", ""},    // the extension in other letter case
                                         {0, {}, ""},          // the rotation read once
                                         {0, {}, "ice_works"}, // its missing WAD
                                         {5, "ice_works", ""}}; // its note in the rotation
    ASSERT_EQ(report.findings.size(), expected.size()) << findingLines(report.findings);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(findingLines({report.findings[i]}));
        EXPECT_EQ(marks.place(i).line, expected[i].line);
        EXPECT_EQ(marks.place(i).entry, expected[i].entry);
        EXPECT_EQ(marks.place(i).map, expected[i].map);
    }
    EXPECT_EQ(marks.inFileOrder(), (std::vector<std::size_t>{1, 0, 3, 2}));
    // A name that is neither in the rotation nor among the flagged maps gets no marks.
    EXPECT_EQ(marks.entry("dust_valley"), nullptr);
    EXPECT_EQ(marks.map("dust_valley"), nullptr);
}

// The NUL that ends the reading starts a line of its own, one the load makes no entry of.
TEST_F(FindingMarksTest, AFindingOnALineWithoutAnEntryPointsAtNone) {
    // 15 bytes: 'de_dust2\r\n' is 10, the NUL 1 and 'tail' 4. The explicit length keeps the NUL
    // and the tail, which a C string would cut off.
    makeGameFolder(std::string("de_dust2\r\n\0tail", 15), kMaps);
    const CheckReport report = check();
    const FindingMarks marks(report, "cstrike/mapcycle.txt");
    ASSERT_EQ(findingLines(report.findings),
              "cstrike/mapcycle.txt:2: warning: a NUL byte ends the rotation here: the 4 bytes "
              "after it are ignored\n" +
                  kReadOnce);
    EXPECT_EQ(marks.place(0).line, 2u);
    EXPECT_EQ(marks.place(0).entry, std::nullopt);
    // de_dust2 exists and has no findings, so it carries no marks either.
    EXPECT_EQ(marks.entry("de_dust2"), nullptr);
}

} // namespace
} // namespace rotaplan
