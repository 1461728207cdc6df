#include "core/server/AmxModX.h"

#include "core/text/ShownText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace rotaplan {

void PrintTo(const ListedName& listed, std::ostream* os) {
    *os << listed.line << ": '" << shownText(listed.name) << "'";
}

namespace {

using Names = std::vector<ListedName>;

// AMX Mod X's CPluginMngr::loadPluginsFromFile: a line up to its first ';', its first two
// words; a first word that does not start with a letter or digit, or a second "disabled",
// loads nothing.
TEST(AmxModX, TellsWhetherPluginsIniLoadsAPlugin) {
    const std::pair<std::string, bool> rows[] = {
        {"admin.amxx\t\t; admin base\nnextmap.amxx\t\t; displays next map\n", true},
        {"  nextmap.amxx debug\r\n", true},
        {";nextmap.amxx\n", false},
        {"nextmap.amxx disabled ; for now\n", false},
        {"mapchooser.amxx\nNEXTMAP.AMXX\nnextmap.amxx.bak\n", false},
        {"", false},
    };
    for (const auto& [ini, loads] : rows) {
        SCOPED_TRACE(shownText(ini));
        EXPECT_EQ(loadsPlugin(ini, "nextmap.amxx"), loads);
    }
}

// nextmap.sma's readMapCycle with read_file: lines split at LF (fgets) less a CR at the end,
// cut to 31 bytes, kept only when the first is an ASCII letter or digit.
TEST(AmxModX, ReadsTheRotationAsNextmapDoes) {
    const std::pair<std::string, Names> rows[] = {
        {"// evening\r\ndust_valley\r\n harbor_run\r\nlumber_mill // small map\r\n\"de_a\"\r\n",
         {{"dust_valley", 2}, {"lumber_mill // small map", 4}}},
        {"abcdefghijklmnopqrstuvwxyz0123456789\n\xEF\xBB\xBF"
         "de_a\n",
         {{"abcdefghijklmnopqrstuvwxyz01234", 1}}},
        {"de_a\rde_b\nde_c\r\r\nde_d", {{"de_a\rde_b", 1}, {"de_c\r", 3}, {"de_d", 5}}},
        {std::string("de_a\nde_b\0de_c\n", 15), {{"de_a", 1}, {"de_b", 2}}},
    };
    for (const auto& [text, names] : rows) {
        SCOPED_TRACE(shownText(text));
        EXPECT_EQ(nextmapNames(text), names);
    }
}

// mapchooser.sma's loadSettings and mapsmenu.sma's load_settings: a line that starts with ';'
// is skipped, parse() takes its first word.
TEST(AmxModX, ReadsMapsIniAsTheVotesDo) {
    const std::string ini = "; Maps configuration file\r\n"
                            "de_dust2\r\n"
                            "  cs_office  ; the office\r\n"
                            "\"de dust\"x y\r\n"
                            "\r\n"
                            "// a note\r\n"
                            "de_\"a b\" c\r\n"
                            "  ;de_aztec\r\n";
    EXPECT_EQ(mapsIniNames(ini),
              (Names{{"de_dust2", 2}, {"cs_office", 3}, {"de dust", 4}, {"de_a b", 7}}));
}

} // namespace
} // namespace rotaplan
