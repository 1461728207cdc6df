/*
 * Tests checkRotation and applyFixes. checkRotation reads a map cycle text as the game server does
 * and reports findings, each with a line, a severity and a message, together with line fixes for
 * mistakes that have a single answer. applyFixes writes those fixes back into the original bytes.
 * The checks run as a list of passes chosen by passesFor. Lines are numbered as splitCycleText
 * splits them, so the fix tests compare the split of a fixed text with the lines kept. The last
 * test covers isValidUtf8 and shownText.
 */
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
// One-letter severities keep the case tables short.
constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;
constexpr auto N = Severity::Note;
// The UTF-8 byte-order mark; the cases put it before names and expect fixes to keep it.
const std::string kBom = "\xEF\xBB\xBF";

CheckPasses passesFor(bool listUnused) {
    CheckPasses passes{&rotationLinesPass()};
    if (listUnused)
        passes.push_back(&unusedMapsPass());
    return passes;
}

// One text checked against a maps folder, with the exact findings and fixes expected. Where a
// mistake has more than one answer, as with two maps in other letter case, fixes stays empty.
struct CheckCase {
    const char* name;
    std::string text;
    MapsFolder maps;
    std::vector<Finding> findings;
    std::vector<LineFix> fixes;
    // Defaults to false, so only the cases that set it run the unused-maps pass.
    bool listUnused = false;
};

const std::string kRotationMaps[] = {"dust_valley", "harbor_run", "lumber_mill", "de_next",
                                     "de_a",        "de_b",       "de_c",        "copy"};
// A folder shared by the later cases. It holds 'copy', so the last piece of a split name and the
// last line of the rule-text case both name a map.
const MapsFolder kRotationFolder{{std::begin(kRotationMaps), std::end(kRotationMaps)}};

// The cases for the server's reading follow the Half-Life SDK's ReloadMapCycleFile (with
// COM_Parse, COM_TokenWaiting and ExtractCommandString) and ReGameDLL_CS's SharedParse and
// SharedTokenWaiting.
const CheckCase kCheckCases[] = {
    {"clean", "de_dust2\r\ncs_office\r\n", {{"cs_office", "de_dust2"}}, {}, {}},
    {"a map named with blanks of its own, which only quotes keep",
     "\" spaced\t\"\r\n spaced\t\r\n",
     {{" spaced\t"}},
     {{2, E, "'spaced' names no map: there is no maps/spaced.bsp"}},
     {}},
    {"letter case with one answer, which the server plays",
     "de_dust3\r\n",
     {{"De_Dust3", "de_aztec"}},
     {{1, W,
       "'de_dust3' names maps/De_Dust3.bsp in other letter case: the server finds it, but "
       "players can't download it from a web mirror, where letter case counts; did you mean "
       "'De_Dust3'?"}},
     {{1, "de_dust3", "De_Dust3"}}},
    {"letter case with two answers",
     "de_dust\n",
     {{"De_Dust", "DE_DUST"}},
     {{1, W,
       "'de_dust' names 2 maps in other letter case: 'DE_DUST', 'De_Dust': the server finds one "
       "of them, but players can't download it from a web mirror, where letter case counts"}},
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
    {"blanks at the start, the end, both ends are blanks to the server too",
     " a\nb \n\t c\t\n",
     {{"a", "b", "c"}},
     {},
     {}},
    {"a byte-order mark before the first name is a blank",
     kBom + "de_dust2\r\ncs_office\r\n",
     {{"cs_office", "de_dust2"}},
     {},
     {}},
    {"every mistake on one line: the fix changes the name alone",
     kBom + " De_Dust2.Bsp\r\n",
     {{"de_dust2"}},
     {{1, E,
       "'De_Dust2.Bsp' names no map: a '.bsp' suffix, which the server adds itself, letter case "
       "other than maps/de_dust2.bsp; did you mean 'de_dust2'?"}},
     {{1, kBom + " De_Dust2.Bsp", kBom + " de_dust2"}}},
    {"no map at all, also once tidied: no answer",
     "nowhere\n nowhere.bsp \n",
     {{"de_dust2"}},
     {{1, E, "'nowhere' names no map: there is no maps/nowhere.bsp"},
      {2, E, "'nowhere.bsp' names no map: there is no maps/nowhere.bsp.bsp"}},
     {}},
    {"an extension in other letter case, which the catalogue lists",
     "ARENA2\r\n",
     {{"ARENA2"}, {"ARENA2.BSP"}},
     {{1,
       W,
       "'ARENA2' names maps/ARENA2.BSP, whose extension is in other letter case: the server "
       "finds it, but players can't download it from a web mirror, where letter case counts",
       {},
       "ARENA2"}},
     {}},
    {"the answer for a map whose only file has an extension in other letter case",
     "arena2\r\n ARENA2\r\n",
     {{"ARENA2"}, {"ARENA2.BSP"}},
     {{1, W,
       "'arena2' names maps/ARENA2.BSP in other letter case: the server finds it, but players "
       "can't download it from a web mirror, where letter case counts; did you mean 'ARENA2'?"},
      {2,
       W,
       "'ARENA2' names maps/ARENA2.BSP, whose extension is in other letter case: the server "
       "finds it, but players can't download it from a web mirror, where letter case counts",
       {},
       "ARENA2"}},
     {{1, "arena2", "ARENA2"}}},
    {"the same map with both extensions is found",
     "ARENA2\r\n",
     {{"ARENA2", "ARENA2"}, {"ARENA2.BSP"}},
     {},
     {}},
    {"empty lines, and lines empty but for blanks or a byte-order mark",
     kBom + "\r\na\r\n\r\n \t\nb\n\n",
     {{"a", "b"}},
     {},
     {}},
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
    {"not valid UTF-8: its bytes from 0x80 up split names",
     "caf\xE9\r\nna\xEFve\r\n",
     {{"caf\xE9"}},
     {{1, E,
       "'caf\\xE9' is split: the server takes bytes from 0x80 up for blanks, and reads 'caf' with "
       "rule text 'na' from line 2"},
      {2, E,
       "'na\\xEFve' is split: the server takes bytes from 0x80 up for blanks, and reads 've'"}},
     {}},
    {"a name of bytes from 0x80 up alone is read as nothing, and shown as it is",
     "карта\n\xC2\xA0\nde_a\n",
     {{"карта", "de_a"}},
     {{1, E, "'карта' is no name to the server: it takes bytes from 0x80 up for blanks"}},
     {}},
    {"the same map twice in a row, also across an empty line, not across a broken line",
     "a\na\n\na\nb\nzz\nb\n",
     {{"a", "b"}},
     {{2, N, "'a' again, right after line 1: the map plays twice in a row"},
      {4, N, "'a' again, right after line 2: the map plays twice in a row"},
      {6, E, "'zz' names no map: there is no maps/zz.bsp"}},
     {}},
    {"lines numbered as the load splits them: a lone CR breaks a line, not for the server",
     "x\ry\r\n\rzz",
     {{"x", "y"}},
     {{1, E,
       "'x' swallows line 2: the server ends lines at LF only, not at the lone CR after it, and "
       "reads 'y' as the rule text of 'x', not as a map"},
      {4, E, "'zz' names no map: there is no maps/zz.bsp"}},
     {}},
    {"unused maps, each once, in byte order",
     "b\n",
     {{"c", "b", "a", "a", "B"}},
     {{0, N, "map 'B' is not in the rotation"},
      {0, N, "map 'a' is not in the rotation"},
      {0, N, "map 'c' is not in the rotation"}},
     {},
     true},
    {"unused maps only when asked", "b\n", {{"c", "b"}}, {}, {}},
    {"a map the server plays in other letter case is used, one it swallows is not",
     "B // b\na\n",
     {{"a", "b"}},
     {{1, W,
       "'B' names maps/b.bsp in other letter case: the server finds it, but players can't "
       "download it from a web mirror, where letter case counts; did you mean 'b'?"},
      {1, E,
       "'B' swallows line 2: with a comment after it on its line, the server reads 'a' as the "
       "rule text of 'B', not as a map; the comment belongs on a line of its own"},
      {0, N, "map 'a' is not in the rotation"}},
     {{1, "B // b", "// b\nb"}},
     true},
    {"comments, rule text and a comment after the last map",
     "// rotation for the evening\r\n"
     "dust_valley\r\n"
     "harbor_run \"\\minplayers\\4\\maxplayers\\16\\mp_timelimit\\25\\\"\r\n"
     "lumber_mill // small map\r\n",
     kRotationFolder,
     {{3, N, "when 'harbor_run' starts, the server runs 'mp_timelimit 25'"}},
     {}},
    {"a comment after a map swallows the next line: it moves to a line of its own",
     "lumber_mill // small map\r\n"
     "de_next\r\n"
     "  \"de_a.bsp\"\t// quoted\n"
     "de_b\n"
     "de_c //",
     kRotationFolder,
     {{1, E,
       "'lumber_mill' swallows line 2: with a comment after it on its line, the server reads "
       "'de_next' as the rule text of 'lumber_mill', not as a map; the comment belongs on a line "
       "of its own"},
      {3, E,
       "'de_a.bsp' names no map: a '.bsp' suffix, which the server adds itself; did you mean "
       "'de_a'?"},
      {3, E,
       "'de_a.bsp' swallows line 4: with a comment after it on its line, the server reads "
       "'de_b' as the rule text of 'de_a.bsp', not as a map; the comment belongs on a line of "
       "its own"}},
     {{1, "lumber_mill // small map", "// small map\r\nlumber_mill"},
      {3, "  \"de_a.bsp\"\t// quoted", "// quoted\n  \"de_a\""}}},
    {"a comment that a lone CR does not end swallows on, and has no one answer",
     "de_a // x\rde_b\nde_c\n",
     kRotationFolder,
     {{1, E,
       "'de_a' swallows line 3: with a comment after it on its line, the server reads 'de_c' as "
       "the rule text of 'de_a', not as a map"}},
     {}},
    {"a byte the server skips but counts as more text swallows the next line",
     "de_a \x01\nde_b\n",
     kRotationFolder,
     {{1, E,
       "'de_a' swallows line 2: after it on its line comes '\\x01', which the server skips as a "
       "blank but takes for more text, so it reads 'de_b' as the rule text of 'de_a', not as a "
       "map"}},
     {}},
    {"two maps on a line: the second is rule text, with no one answer",
     "de_a de_b de_c\nde_a De_C.bsp\n",
     kRotationFolder,
     {{1, E,
       "'de_b' follows 'de_a' on its line: the server reads 'de_b' as the rule text of 'de_a', "
       "not as a map; each map needs a line of its own"},
      {2, E,
       "'De_C.bsp' follows 'de_a' on its line: the server reads 'De_C.bsp' as the rule text of "
       "'de_a', not as a map; each map needs a line of its own"}},
     {}},
    {"names split by one-byte tokens and by bytes from 0x80 up",
     "de_a(copy)\nde_b,\ncopy\xC2\xA0\nde_c\n",
     kRotationFolder,
     {{1, E,
       "'de_a(copy)' is split: the server takes '(' and ')' for names of their own, and reads "
       "'de_a' with rule text '(', then 'copy' with rule text ')'"},
      {2, E,
       "'de_b,' is split: the server takes ',' for a name of its own, and reads 'de_b' with rule "
       "text ','"},
      {3, E,
       "'copy\\xC2\\xA0' is split: the server takes bytes from 0x80 up for blanks, and reads "
       "'copy' with rule text 'de_c' from line 4"}},
     {}},
    {"a name of 32 bytes or more is cut to 31",
     "dust_valley_and_then_some_more_x\nharbor_run_and_then_some_more_xx\n",
     {{"dust_valley_and_then_some_more_", "harbor_run_and_then_some_more_xx"}},
     {{1, E,
       "'dust_valley_and_then_some_more_x' is 32 bytes long: only its first 31 are read, "
       "'dust_valley_and_then_some_more_', another map"},
      {2, E,
       "'harbor_run_and_then_some_more_xx' is 32 bytes long: only its first 31 are read, "
       "'harbor_run_and_then_some_more_x', which names no map"}},
     {}},
    {"rule text the server can't use, and the commands it runs",
     "de_a \\minplayers\\four\\maxplayers\\2x\\sv_gravity\\400\\sv_restart\\\n"
     "de_b \\minplayers\\12\\maxplayers\\8\\\n"
     "de_c mp_timelimit=25\n"
     "nowhere \\mp_timelimit\\25\n"
     "copy \"\\hostname\\" +
         std::string(1100, 'x') + "\\\"\n",
     kRotationFolder,
     {{1, W,
       "minplayers 'four' in the rule text of 'de_a' is not a number: the server takes it for 0, "
       "no bound"},
      {1, W,
       "maxplayers '2x' in the rule text of 'de_a' is not a number: the server takes it for 2"},
      {1, N, "when 'de_a' starts, the server runs 'sv_gravity 400', 'sv_restart'"},
      {2, W,
       "minplayers 12 is above maxplayers 8 in the rule text of 'de_b': no number of "
       "players meets both"},
      {3, W,
       "'mp_timelimit=25' follows 'de_c' on its line: the server reads 'mp_timelimit=25' as the "
       "rule text of 'de_c', which it expects as \\key\\value pairs"},
      {4, E, "'nowhere' names no map: there is no maps/nowhere.bsp"},
      {5, W, "the rule text of 'copy' is 1111 bytes long: the server keeps its first 1023"},
      {5, N, "when 'copy' starts, the server runs 'hostname " + std::string(1100, 'x') + "'"}},
     {}},
    {"a quote that nothing closes",
     "de_a\n\"de_b\nde_c\n",
     kRotationFolder,
     {{2, E,
       "nothing closes the quote that opens here: the server reads all the rest of the file as "
       "one map's name"}},
     {}},
    {"a quote of rule text that nothing closes",
     "de_a \"\\mp_timelimit\\25\nde_b\n",
     kRotationFolder,
     {{1, E,
       "nothing closes the quote that opens here: the server reads all the rest of the file as "
       "the rule text of 'de_a'"}},
     {}},
    {"an empty quoted name ends the reading",
     "de_a\n\"\"\nde_b\n",
     kRotationFolder,
     {{2, E, "an empty quoted name ends the server's reading here: it reads no map after it"}},
     {}},
};

// A name that matches a map only in other letter case is a warning, since the server still finds
// it, while a '.bsp' suffix is an error; both get a fix when exactly one map fits.
TEST(RotationCheck, FindsWhatBreaksTheRotationAndTheOneAnswer) {
    // The cases also show server rules the check follows: a lone CR ends no line for the server,
    // bytes from 0x80 up count as blanks, a name is read up to 31 bytes, and rule text up to 1023.
    for (const CheckCase& c : kCheckCases) {
        // Where a comment follows a map, the fix puts the comment on a line above it, joined with
        // the same break the line ends in, CRLF or LF, and keeps the map's indent and quotes.
        SCOPED_TRACE(c.name);
        const RotationReport report = checkRotation(c.text, c.maps, passesFor(c.listUnused));
        EXPECT_EQ(report.findings, c.findings);
        // The rule text of 'copy' is a backslash, 'hostname', a backslash, 1100 x and a closing
        // backslash: 1 + 8 + 1 + 1100 + 1 = 1111 bytes, the quotes not counted.
        EXPECT_EQ(report.fixes, c.fixes);
    }
}

// A fixed text checked again must need no further fix, so each fix has to solve all the mistakes
// on its line at once, not one per pass.
TEST(RotationCheck, FixedTextsCheckWithoutAnythingLeftToFix) {
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.name);
        const RotationReport report = checkRotation(c.text, c.maps, passesFor(false));
        // Only fixes must be empty; findings with no single answer may remain.
        const RotationReport again =
            checkRotation(applyFixes(c.text, report.fixes), c.maps, passesFor(false));
        EXPECT_TRUE(again.fixes.empty());
    }
}

// One applyFixes input. A fix names its line, that line's text and its replacement, or no
// replacement to remove the line together with its break.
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
    // Bytes after a NUL are kept as they are, even though a load would drop them.
    for (const FixCase& c : kFixCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyFixes(c.text, c.fixes), c.fixed);
    }
}

// Every text of up to seven bytes from line breaks, a blank, a letter and a slash (two make a
// comment), against a maps folder where the letter names a map and one where it names one in
// other letter case. A fix that moves a comment above its line replaces that line with two.
TEST(RotationCheck, FixedTextSplitsIntoExactlyTheKeptLines) {
    const char alphabet[] = {'\r', '\n', ' ', 'a', '/'};
    constexpr std::size_t kLetters = std::size(alphabet);
    const MapsFolder folders[] = {{{"a"}}, {{"A"}}};
    // texts is kLetters to the power length: 1, 5, 25 and so on up to 78125 texts of seven bytes,
    // each checked against both folders.
    std::size_t texts = 1;
    for (std::size_t length = 0; length <= 7; ++length, texts *= kLetters) {
        for (std::size_t number = 0; number < texts; ++number) {
            std::string text;
            // Writes number in base 5, lowest digit first, one alphabet byte per digit: number 7
            // at length 2 has digits 2 and 1 and gives ' ' then LF.
            for (std::size_t rest = number, i = 0; i < length; ++i, rest /= kLetters)
                text += alphabet[rest % kLetters];
            for (const MapsFolder& maps : folders) {
                const std::vector<LineFix> fixes =
                    checkRotation(text, maps, passesFor(false)).fixes;
                // kept models the lines the fixed text should split into, built from the unfixed
                // lines.
                std::vector<std::string> kept = splitCycleText(text);
                // Fixes go in from the last back, so erasing or widening a line never moves the
                // lines of fixes still to come; this relies on fixes being listed by rising line.
                for (auto fix = fixes.rbegin(); fix != fixes.rend(); ++fix) {
                    // Line numbers are 1-based.
                    const auto at = kept.begin() + static_cast<std::ptrdiff_t>(fix->line - 1);
                    if (!fix->replacement) {
                        kept.erase(at);
                        continue;
                    }
                    const std::vector<std::string> lines = splitCycleText(*fix->replacement);
                    // A replacement can span several lines, such as a comment moved above its map,
                    // so it is split the same way and put where the old line was.
                    kept.insert(kept.erase(at), lines.begin(), lines.end());
                }
                // shownText makes the failing text readable, since it is made of CR, LF, blank,
                // letter and slash bytes.
                ASSERT_EQ(splitCycleText(applyFixes(text, fixes)), kept)
                    << shownText(text) << " with " << maps.names.front();
            }
        }
    }
}

// Each row gives a text, whether it is valid UTF-8, and how shownText shows it. Printable
// characters stay, a backslash doubles, and each byte of an invalid sequence, or of the control
// and invisible characters in the rows, becomes \xHH.
TEST(ShownText, EscapesWhatATerminalWouldHide) {
    struct Row {
        std::string text;
        bool valid;
        std::string shown;
    };
    // The row of visible neighbours shows that escaping covers exact ranges: characters just
    // beside the escaped ones stay as they are.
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
        // The trace uses the expected shown form, which stays readable when the raw text is not.
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(isValidUtf8(row.text), row.valid);
        EXPECT_EQ(shownText(row.text), row.shown);
    }
}

} // namespace
} // namespace rotaplan
