#include "core/server/ServerConfig.h"

#include "core/text/ShownText.h"

#include <gtest/gtest.h>

#include <string>

namespace rotaplan {
namespace {

// As the engine runs a config file: Cbuf_Execute splits the commands at LF and at semicolons
// outside quotes (also inside a comment that does not start the command), Cmd_TokenizeString
// and COM_Parse take their words; a console variable's command with an argument sets it.
TEST(ServerConfig, FindsTheLastCommandThatSetsTheVariable) {
    struct Row {
        std::string config;
        std::string value; // "-": none
        std::size_t line;
    };
    const Row rows[] = {
        {"mapcyclefile mapcycle_night.txt\n", "mapcycle_night.txt", 1},
        {"hostname \"x\"\r\n// mapcyclefile a.txt\r\nMapCycleFile \"b c.txt\" // night\r\n",
         "b c.txt", 3},
        {"sv_gravity 800; mapcyclefile a.txt\nmapcyclefile b.txt;\n", "b.txt", 2},
        {"say \"a; mapcyclefile b.txt\"\n", "-", 0},
        {"echo x // a; mapcyclefile c.txt\n", "c.txt", 1},
        {"mapcyclefile\nmapcyclefilex a.txt\n\tmapcyclefile\t a.txt", "a.txt", 3},
        {"mapcyclefile\n", "-", 0},
        {std::string("mapcyclefile a.txt\n\0mapcyclefile b.txt", 38), "a.txt", 1},
        {"", "-", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shownText(row.config));
        const std::optional<VariableSetting> setting = lastSetting(row.config, "mapcyclefile");
        EXPECT_EQ(setting ? setting->value : "-", row.value);
        EXPECT_EQ(setting ? setting->line : 0, row.line);
    }
}

} // namespace
} // namespace rotaplan
