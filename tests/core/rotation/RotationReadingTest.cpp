/*
 * Checks that readRotation splits rotation text into map entries the way the game library's reader
 * does. It renders each entry as a short string and compares whole lists against a case table.
 * Each rendered entry also records whether judgeMapName would load its map from a fixed
 * MapsFolder, so one row checks tokenizing and lookup together. Further tests check isGluedToken
 * on each entry's map token, and the rule-text helpers readRulePairs, ruleCommands, ruleValue and
 * playerBound. Every loop sets SCOPED_TRACE per row so that a failure names its case.
 */
#include "core/rotation/RotationReading.h"

#include "core/rotation/MapIndex.h"
#include "core/rotation/MapNameCheck.h"
#include "core/rotation/RuleText.h"
#include "core/text/ShownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rotaplan {
namespace {

using Lines = std::vector<std::string>;

// One rotation text and what reading it must give. unclosedQuote and stoppedAt default to false
// and 0, so only the unclosed-quote row and the early-stop row set them; the early-stop row
// expects 2 for a text whose empty quoted name sits on its second line.
struct ReadingCase {
    const char* name;
    std::string text;
    // Each entry as "LINE MAP", then "rules@LINE 'TEXT'", "swallows" and "skipped" where they
    // apply.
    Lines entries;
    bool unclosedQuote = false;
    std::size_t stoppedAt = 0;
};

// Map names that exist for the lookup. Fragments such as 'caf' and 'copy' are listed so that
// entries split out of longer names are not marked skipped. The mixed-case 'De_Dust2' lets the
// 'de_dust2' row check that letter case is ignored.
const MapsFolder kMaps{{"dust_valley", "harbor_run", "lumber_mill", "de_next", "de_a", "de_b",
                        "de_c", "caf", "copy", "De_Dust2"}};

// Transcribed from the rules of the game library's reading: the Half-Life SDK's
// multiplay_gamerules.cpp (ReloadMapCycleFile, COM_Parse, COM_TokenWaiting), read the same way by
// ReGameDLL_CS's game_shared/shared_util.cpp (SharedParse, SharedTokenWaiting); a map is kept
// when the engine finds maps/<name>.bsp (PF_IsMapValid_I, whose file layer ignores letter case),
// skipped otherwise.
const ReadingCase kReadingCases[] = {
    {"comments, a map, rule text and a comment after a map",
     "// rotation for the evening\r\n"
     "dust_valley\r\n"
     "harbor_run \"\\minplayers\\4\\maxplayers\\16\\mp_timelimit\\25\\\"\r\n"
     "lumber_mill // small map\r\n",
     {"2 dust_valley",
      "3 harbor_run rules@3 '\\\\minplayers\\\\4\\\\maxplayers\\\\16\\\\mp_timelimit\\\\25\\\\'",
      "4 lumber_mill"}},
    {"a comment after a map takes the next line's token for rule text",
     "lumber_mill // small map\nde_next\nde_a\n",
     {"1 lumber_mill rules@2 'de_next' swallows", "3 de_a"}},
    {"three maps on a line: the second is the first's rule text",
     "de_a de_b de_c\n",
     {"1 de_a rules@1 'de_b'", "1 de_c"}},
    {"a byte-order mark, tabs, CR and blanks at the ends are blanks",
     "\xEF\xBB\xBF"
     "de_a \t\r\n\tde_b\v\f\r\n  \r\n",
     {"1 de_a", "2 de_b"}},
    {"a byte from 0x80 up is a blank that splits a name",
     "caf\xC3\xA9_x\nde_b\n",
     {"1 caf rules@1 '_x'", "2 de_b"}},
    {"one at the end of a line is more text: the next line is rule text",
     "caf\xE9\nde_b\nde_c\n",
     {"1 caf rules@2 'de_b' swallows", "3 de_c"}},
    {"so is a control character",
     "de_a \x01\nde_b\nde_c\n",
     {"1 de_a rules@2 'de_b' swallows", "3 de_c"}},
    {"one-byte tokens split a name",
     "de_a(copy)\n",
     {
         "1 de_a rules@1 '('",
         "1 copy rules@1 ')'",
     }},
    {"a comment glued to a name is part of it",
     "de_a// note\nde_b\n",
     {"1 de_a// rules@1 'note' skipped", "2 de_b"}},
    {"a quoted name keeps its blanks", "\"de_a\"\n\"de b\" \"\"\n", {"1 de_a", "2 de b skipped"}},
    {"a quote runs over line breaks",
     "de_a \"\\x\\1\nde_b\" de_c\n",
     {"1 de_a rules@1 '\\\\x\\\\1\\x0Ade_b'", "2 de_c"}},
    {"a quote that nothing closes runs to the end",
     "de_a \"\\x\\1\nde_b\n",
     {"1 de_a rules@1 '\\\\x\\\\1\\x0Ade_b\\x0A'"},
     true},
    {"an empty quoted name ends the reading", "de_a\n\"\"\nde_b\n", {"1 de_a"}, false, 2},
    {"unless nothing comes after it", "de_a\n\"\" // end\n", {"1 de_a"}},
    {"a lone CR is a blank, not the end of a line",
     "de_a\rde_b\rde_c\r",
     {"1 de_a rules@2 'de_b' swallows", "3 de_c"}},
    {"a comment runs over a lone CR to the LF", "// a\rde_b\nde_c\n", {"3 de_c"}},
    {"nothing after a NUL is read", std::string("de_a\nde_b\0de_c\n", 15), {"1 de_a", "2 de_b"}},
    {"other letter case is found", "de_dust2\n", {"1 de_dust2"}},
    {"a long name is looked up by its first 31 bytes",
     "dust_valley_is_a_long_name_of_a_map\nharbor_run_\n",
     {"1 dust_valley_is_a_long_name_of_a_map skipped", "2 harbor_run_ skipped"}},
    {"only blanks and comments", "// one\r\n\r\n \t\r\n//two", {}},
    {"an empty text", "", {}},
};

// Renders an entry in the table's format: line and map text, then ' rules@LINE' with quotedText of
// the rule text when there is any, then the ' swallows' and ' skipped' flags. For 'lumber_mill //
// small map' followed by a 'de_next' line this gives "1 lumber_mill rules@2 'de_next' swallows".
std::string describe(const RotationEntry& entry, MapIndex& index) {
    std::string text = std::to_string(entry.map.line) + " " + std::string(entry.map.text);
    if (entry.hasRules())
        text += " rules@" + std::to_string(entry.rules.line) + " " + quotedText(entry.rules.text);
    if (entry.swallowsLine())
        text += " swallows";
    // Skipped means judgeMapName finds no loadable map in the index for the entry's name; 'de b'
    // and 'de_a//' are rows that show it.
    if (!judgeMapName(entry.map.text, index, false).loads)
        text += " skipped";
    return text;
}

TEST(RotationReading, ReadsTokensAsTheGameLibraryDoes) {
    for (const ReadingCase& c : kReadingCases) {
        SCOPED_TRACE(c.name);
        MapIndex index(kMaps);
        const RotationReading reading = readRotation(c.text);
        Lines entries;
        for (const RotationEntry& entry : reading.entries)
            entries.push_back(describe(entry, index));
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(reading.unclosedQuote, c.unclosedQuote);
        // stoppedAt stays 0 whenever reading runs to the end of the text, including the row where
        // an empty quoted name is the last token.
        EXPECT_EQ(reading.stoppedAt, c.stoppedAt);
    }
}

// isGluedToken tells whether a map token touches other non-blank bytes in its source. The
// parentheses in 'de_a(x)' make both of its entries glued, while a quoted name followed directly
// by 'x' is not. A leading byte-order mark counts as a blank here, but the other multi-byte
// sequence shown does not.
TEST(RotationReading, TellsAGluedTokenFromOneBetweenBlanks) {
    struct Row {
        std::string text;
        std::vector<bool> glued; // of each entry's map token
    };
    const Row rows[] = {
        {"de_a\nde_b", {false, false}},
        {"\xEF\xBB\xBF"
         "de_a",
         {false}},
        {"\xC2\xA0"
         "de_a",
         {true}},
        {"de_a\xC2\xA0", {true}},
        {"de_a(x)", {true, true}},
        {"\"de_a\"x", {false}},
        {" de_a , de_b", {false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shownText(row.text));
        const RotationReading reading = readRotation(row.text);
        std::vector<bool> glued;
        for (const RotationEntry& entry : reading.entries)
            glued.push_back(isGluedToken(entry.map, row.text));
        EXPECT_EQ(glued, row.glued);
    }
}

// From the engine's Info_ValueForKey (the pairs), the Half-Life SDK's ExtractCommandString (the
// commands) and ReloadMapCycleFile (atoi for the player bounds, at least 0).
TEST(RuleText, ReadsPairsCommandsAndBoundsAsTheServerDoes) {
    struct Row {
        std::string text;
        Lines commands;
        std::string minPlayers; // "-" when absent
        // Parsed like atoi and kept at least 0: ' 12x' gives 12, '-3' and 'four' give 0, and
        // '99999999999' clamps to 2147483647.
        int bound;
    };
    const Row rows[] = {
        {"\\minplayers\\4\\maxplayers\\16\\mp_timelimit\\25\\", {"mp_timelimit 25"}, "4", 4},
        {"mp_timelimit\\25\\sv_gravity\\800", {"mp_timelimit 25", "sv_gravity 800"}, "-", 0},
        {"\\sv_restart\\\\mp_c4timer\\35", {"sv_restart", "mp_c4timer 35"}, "-", 0},
        {"\\minplayers\\four\\", {}, "four", 0},
        {"\\minplayers\\ 12x\\", {}, " 12x", 12},
        {"\\minplayers\\-3\\", {}, "-3", 0},
        {"\\minplayers\\99999999999\\", {}, "99999999999", 2147483647},
        {"mp_timelimit 25", {}, "-", 0},
        {"\\mp_timelimit", {}, "-", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::vector<RulePair> pairs = readRulePairs(row.text);
        EXPECT_EQ(ruleCommands(pairs), row.commands);
        // The minplayers and maxplayers pairs give no commands, as the first row shows with only
        // 'mp_timelimit 25' left.
        const std::optional<std::string_view> min = ruleValue(pairs, kMinPlayers);
        EXPECT_EQ(min ? std::string(*min) : "-", row.minPlayers);
        EXPECT_EQ(min ? playerBound(*min) : 0, row.bound);
    }
}

} // namespace
} // namespace rotaplan
