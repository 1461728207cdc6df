/*
 * Checks the user agent chosen for each game folder name. Known names, "CZERO" in upper case among
 * them, get their own number, and any other folder gets the same agent as "valve".
 */
#include "remote/http/ClientUserAgent.h"

#include <gtest/gtest.h>

namespace rotaplan::http {
namespace {

TEST(ClientUserAgentTest, NamesTheGamesSteamApplication) {
    const struct {
        const char* folder;
        const char* agent;
    } table[] = {
        {"cstrike", "Valve/Steam HTTP Client 1.0 (10)"},
        {"CZERO", "Valve/Steam HTTP Client 1.0 (80)"},
        {"valve", "Valve/Steam HTTP Client 1.0 (70)"},
        // A mod runs on Half-Life.
        {"svencoop_custom", "Valve/Steam HTTP Client 1.0 (70)"},
    };
    for (const auto& row : table)
        EXPECT_EQ(clientUserAgent(row.folder), row.agent) << row.folder;
}

} // namespace
} // namespace rotaplan::http
