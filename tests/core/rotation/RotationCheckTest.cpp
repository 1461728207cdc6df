#include "core/rotation/RotationCheck.h"
#include "core/rotation/CycleFile.h"
#include "core/text/ShownText.h"
#include "tests/support/FindingLines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace rotaplan {

namespace {

using Lines = std::vector<std::string>;
constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;
constexpr auto N = Severity::Note;
const std::string kBom = "\xEF\xBB\xBF";

CheckPasses passesFor(bool listUnused) {
    CheckPasses passes{&rotationLinesPass()};
    if (listUnused)
        passes.push_back(&unusedMapsPass());
    return passes;
}

struct CheckCase {
    const char* name;
    std::string text;
    MapsFolder maps;
    std::vector<Finding> findings;
    std::vector<LineFix> fixes;
    bool listUnused = false;
};

const CheckCase kCheckCases[] = {
    {"clean", "de_dust2\r\ncs_office\r\n", {{"cs_office", "de_dust2"}}, {}, {}},
    {"a map named with blanks of its own", " spaced\t\r\n", {{" spaced\t"}}, {}, {}},
    {"letter case with one answer",
     "de_dust3\r\n",
     {{"De_Dust3", "de_aztec"}},
     {{1, E,
       "'de_dust3' names no map: letter case other than maps/De_Dust3.bsp; did you mean "
       "'De_Dust3'?"}},
     {{1, "de_dust3", "De_Dust3"}}},
    {"letter case with two answers",
     "de_dust\n",
     {{"De_Dust", "DE_DUST"}},
     {{1, E, "'de_dust' names no map: letter case other than 2 maps: 'DE_DUST', 'De_Dust'"}},
     {}},
    {".bsp suffix, in any letter case, and then letter case",
     "de_dust2.bsp\nDE_DUST2.BSP\n",
     {{"de_dust2"}},
     {{1, E,
       "'de_dust2.bsp' names no map: a '.bsp' suffix, which the server adds itself; did you "
       "mean 'de_dust2'?"},
      {2, E,
       "'DE_DUST2.BSP' names no map: a '.bsp' suffix, which the server adds itself, letter case "
       "other than maps/de_dust2.bsp; did you mean 'de_dust2'?"}},
     {{1, "de_dust2.bsp", "de_dust2"}, {2, "DE_DUST2.BSP", "de_dust2"}}},
    {"blanks at the start, the end, both ends",
     " a\nb \n\t c\t\n",
     {{"a", "b", "c"}},
     {{1, E, "' a' names no map: blanks at the start; did you mean 'a'?"},
      {2, E, "'b ' names no map: blanks at the end; did you mean 'b'?"},
      {3, E, "'\\x09 c\\x09' names no map: blanks at both ends; did you mean 'c'?"}},
     {{1, " a", "a"}, {2, "b ", "b"}, {3, "\t c\t", "c"}}},
    {"a byte-order mark glued to the first name",
     kBom + "de_dust2\r\ncs_office\r\n",
     {{"cs_office", "de_dust2"}},
     {{1, E,
       "'\\xEF\\xBB\\xBFde_dust2' names no map: a byte-order mark at the start; did you mean "
       "'de_dust2'?"}},
     {{1, kBom + "de_dust2", "de_dust2"}}},
    {"every mistake on one line",
     kBom + " De_Dust2.Bsp\r\n",
     {{"de_dust2"}},
     {{1, E,
       "'\\xEF\\xBB\\xBF De_Dust2.Bsp' names no map: a byte-order mark at the start, blanks at "
       "the start, a '.bsp' suffix, which the server adds itself, letter case other than "
       "maps/de_dust2.bsp; did you mean 'de_dust2'?"}},
     {{1, kBom + " De_Dust2.Bsp", "de_dust2"}}},
    {"no map at all, also once tidied: no answer",
     "nowhere\n nowhere.bsp \n",
     {{"de_dust2"}},
     {{1, E, "'nowhere' names no map: there is no maps/nowhere.bsp"},
      {2, E, "' nowhere.bsp ' names no map: there is no maps/ nowhere.bsp .bsp"}},
     {}},
    {"an extension in other letter case, which the catalogue lists",
     "ARENA2\r\n",
     {{"ARENA2"}, {"ARENA2.BSP"}},
     {{1, E,
       "'ARENA2' names no map: its file is maps/ARENA2.BSP, the server opens maps/ARENA2.bsp (on "
       "a file system where letter case counts)"}},
     {}},
    {"no answer whose only file has an extension in other letter case",
     "arena2\r\n ARENA2\r\n",
     {{"ARENA2"}, {"ARENA2.BSP"}},
     {{1, E,
       "'arena2' names no map: letter case other than maps/ARENA2.BSP; 'ARENA2' would not do "
       "either: its file is maps/ARENA2.BSP, the server opens maps/ARENA2.bsp (on a file system "
       "where letter case counts)"},
      {2, E,
       "' ARENA2' names no map: blanks at the start; 'ARENA2' would not do either: its file is "
       "maps/ARENA2.BSP, the server opens maps/ARENA2.bsp (on a file system where letter case "
       "counts)"}},
     {}},
    {"the same map with both extensions is found",
     "ARENA2\r\n",
     {{"ARENA2", "ARENA2"}, {"ARENA2.BSP"}},
     {},
     {}},
    {"empty lines, and lines empty but for blanks or a byte-order mark",
     kBom + "\r\na\r\n\r\n \t\nb\n\n",
     {{"a", "b"}},
     {{1, W, "empty line: nothing but a byte-order mark"},
      {3, W, "empty line"},
      {4, W, "empty line: nothing but blanks"},
      {6, W, "empty line"}},
     {{1, kBom, std::nullopt},
      {3, "", std::nullopt},
      {4, " \t", std::nullopt},
      {6, "", std::nullopt}}},
    {"a NUL byte inside a line",
     std::string("a\r\nb\0c\r\nd", 9),
     {{"a", "b", "c", "d"}},
     {{2, W, "a NUL byte ends the rotation here: the 4 bytes after it are ignored"}},
     {}},
    {"a NUL byte that starts a line, and the last byte",
     std::string("a\r\n\0", 4),
     {{"a"}},
     {{2, W, "a NUL byte ends the rotation here: the 0 bytes after it are ignored"}},
     {}},
    {"a NUL byte first",
     std::string("\0x", 2),
     {{"x"}},
     {{1, W, "a NUL byte ends the rotation here: the 1 byte after it are ignored"}},
     {}},
    {"not valid UTF-8, with a map and without",
     "caf\xE9\r\nna\xEFve\r\n",
     {{"caf\xE9"}},
     {{1, W, "not valid UTF-8: 'caf\\xE9'"},
      {2, E, "'na\\xEFve' names no map: there is no maps/na\\xEFve.bsp"},
      {2, W, "not valid UTF-8: 'na\\xEFve'"}},
     {}},
    {"valid UTF-8 is shown as it is",
     "карта\n",
     {{"de_dust2"}},
     {{1, E, "'карта' names no map: there is no maps/карта.bsp"}},
     {}},
    {"the same map twice in a row, also across an empty line, not across a broken line",
     "a\na\n\na\nb\nzz\nb\n",
     {{"a", "b"}},
     {{2, N, "'a' again, right after line 1: the map plays twice in a row"},
      {3, W, "empty line"},
      {4, N, "'a' again, right after line 2: the map plays twice in a row"},
      {6, E, "'zz' names no map: there is no maps/zz.bsp"}},
     {{3, "", std::nullopt}}},
    {"lines numbered as the load splits them: a lone CR breaks a line",
     "x\ry\r\n\rzz",
     {{"x", "y"}},
     {{3, W, "empty line"}, {4, E, "'zz' names no map: there is no maps/zz.bsp"}},
     {{3, "", std::nullopt}}},
    {"unused maps, each once, in byte order",
     "b\n",
     {{"c", "b", "a", "a", "B"}},
     {{0, N, "map 'B' is not in the rotation"},
      {0, N, "map 'a' is not in the rotation"},
      {0, N, "map 'c' is not in the rotation"}},
     {},
     true},
    {"unused maps only when asked", "b\n", {{"c", "b"}}, {}, {}},
};

TEST(RotationCheck, FindsWhatBreaksTheRotationAndTheOneAnswer) {
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.name);
        const RotationReport report = checkRotation(c.text, c.maps, passesFor(c.listUnused));
        EXPECT_EQ(report.findings, c.findings);
        EXPECT_EQ(report.fixes, c.fixes);
    }
}

TEST(RotationCheck, FixedTextsCheckWithoutAnythingLeftToFix) {
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.name);
        const RotationReport report = checkRotation(c.text, c.maps, passesFor(false));
        const RotationReport again =
            checkRotation(applyFixes(c.text, report.fixes), c.maps, passesFor(false));
        EXPECT_TRUE(again.fixes.empty());
    }
}

struct FixCase {
    const char* name;
    std::string text;
    std::vector<LineFix> fixes;
    std::string fixed;
};

const FixCase kFixCases[] = {
    {"no fix keeps every byte",
     std::string("a\r\nb\nc\rd\n\r\0tail\r\n", 18),
     {},
     std::string("a\r\nb\nc\rd\n\r\0tail\r\n", 18)},
    {"a replaced line keeps its own break", "a\r\nB\nc\rd", {{2, "B", "bb"}}, "a\r\nbb\nc\rd"},
    {"a removed line goes with its break",
     "a\r\n\r\nb\n\n",
     {{2, "", {}}, {4, "", {}}},
     "a\r\nb\n"},
    {"LF then CR are two breaks", "a\n\rb", {{2, "", {}}}, "a\nb"},
    {"a lone CR before a removed line does not join the LF of an empty line after it",
     "de_dust2\r \n\nde_nuke\n",
     {{2, " ", {}}},
     "de_dust2\r\n\nde_nuke\n"},
    {"the last line without a break", "a\n x ", {{2, " x ", "x"}}, "a\nx"},
    {"what follows a NUL stays",
     std::string("x \r\nb\0junk\r\n", 12),
     {{1, "x ", "x"}},
     std::string("x\r\nb\0junk\r\n", 11)},
};

TEST(RotationCheck, FixesChangeTheirLinesAndNothingElse) {
    for (const FixCase& c : kFixCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyFixes(c.text, c.fixes), c.fixed);
    }
}

// Every text of up to seven bytes from line breaks, a blank and a letter, against a maps folder
// with a map named "" (an empty line names it) and one without.
TEST(RotationCheck, FixedTextSplitsIntoExactlyTheKeptLines) {
    const char alphabet[] = {'\r', '\n', ' ', 'a'};
    const MapsFolder folders[] = {{{"a"}}, {{"", "a"}}};
    std::size_t texts = 1;
    for (std::size_t length = 0; length <= 7; ++length, texts *= 4) {
        for (std::size_t number = 0; number < texts; ++number) {
            std::string text;
            for (std::size_t rest = number, i = 0; i < length; ++i, rest /= 4)
                text += alphabet[rest % 4];
            for (const MapsFolder& maps : folders) {
                const std::vector<LineFix> fixes =
                    checkRotation(text, maps, passesFor(false)).fixes;
                std::vector<std::string> kept = splitCycleText(text);
                for (auto fix = fixes.rbegin(); fix != fixes.rend(); ++fix) {
                    const auto at = kept.begin() + static_cast<std::ptrdiff_t>(fix->line - 1);
                    if (fix->replacement)
                        *at = *fix->replacement;
                    else
                        kept.erase(at);
                }
                ASSERT_EQ(splitCycleText(applyFixes(text, fixes)), kept)
                    << shownText(text) << " with " << maps.names.size() << " maps";
            }
        }
    }
}

TEST(ShownText, EscapesWhatATerminalWouldHide) {
    struct Row {
        std::string text;
        bool valid;
        std::string shown;
    };
    const Row rows[] = {
        {"de_dust2", true, "de_dust2"},
        {"a\tb\x1F\x7F", true, "a\\x09b\\x1F\\x7F"},
        {"back\\slash", true, "back\\\\slash"},
        {"карта €𝄞", true, "карта €𝄞"},
        {kBom + "x", true, "\\xEF\\xBB\\xBFx"},
        {"a\u00A0b\u00ADc", true, "a\\xC2\\xA0b\\xC2\\xADc"}, // no-break, soft hyphen
        {"x\u0085", true, "x\\xC2\\x85"},                     // a C1 control
        {"\u200B\u200Fx\u2028", true, "\\xE2\\x80\\x8B\\xE2\\x80\\x8Fx\\xE2\\x80\\xA8"},
        {"\u2060\u2064\u2066\u206F", true,
         "\\xE2\\x81\\xA0\\xE2\\x81\\xA4\\xE2\\x81\\xA6\\xE2\\x81\\xAF"},
        {"\u061C\u180E\u3000", true, "\\xD8\\x9C\\xE1\\xA0\\x8E\\xE3\\x80\\x80"},
        {"\U000E0041", true, "\\xF3\\xA0\\x81\\x81"}, // a tag character
        {"\u00A1\u2010\u2030\u205E\u2065\u3001", true,
         "\u00A1\u2010\u2030\u205E\u2065\u3001"}, // visible neighbours
        {"caf\xE9", false, "caf\\xE9"},
        {"\xC0\x80", false, "\\xC0\\x80"},                   // overlong NUL
        {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xE2\x82", false, "\\xE2\\x82"},                   // cut short
        {"\x80x", false, "\\x80x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(isValidUtf8(row.text), row.valid);
        EXPECT_EQ(shownText(row.text), row.shown);
    }
}

} // namespace
} // namespace rotaplan
