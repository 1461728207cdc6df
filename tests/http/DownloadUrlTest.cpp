/*
 * Tests the helpers that build download URLs from a base address: joining, checking which paths
 * can be requested, lower-case variants and host extraction.
 */
#include "remote/http/DownloadUrl.h"

#include <gtest/gtest.h>

namespace rotaplan::http {
namespace {

// Exactly one slash joins base and path, whether or not the base ends with one. Brackets and bytes
// above ASCII are each percent-encoded as %XX.
TEST(DownloadUrlTest, PutsThePathAfterTheBaseAsTheClientDoes) {
    const struct {
        const char* base;
        const char* path;
        const char* url;
    } table[] = {
        {"http://fastdl.example/cstrike/", "maps/de_x.bsp",
         "http://fastdl.example/cstrike/maps/de_x.bsp"},
        {"http://fastdl.example/cstrike", "maps/de_x.bsp",
         "http://fastdl.example/cstrike/maps/de_x.bsp"},
        {"https://fastdl.example:8443", "maps/de_x.bsp",
         "https://fastdl.example:8443/maps/de_x.bsp"},
        // The letter case is the file's own.
        {"http://h/", "sound/Ambience/Wind.WAV", "http://h/sound/Ambience/Wind.WAV"},
        {"http://h/", "models/[hl]bush.mdl", "http://h/models/%5Bhl%5Dbush.mdl"},
        {"http://h/", "sound/\xC3\xB1.wav", "http://h/sound/%C3%B1.wav"},
    };
    for (const auto& row : table)
        EXPECT_EQ(downloadUrl(row.base, row.path), row.url) << row.base << " " << row.path;
}

// Space, tab, '?', '#', '%' and the 0x7F byte make a path unrequestable. Brackets and high bytes
// pass, because they get encoded.
TEST(DownloadUrlTest, TellsNamesTheClientCantAskFor) {
    const struct {
        const char* path;
        bool requestable;
    } table[] = {
        {"maps/de_x.bsp", true},      {"models/[hl-lab.ru]bush.mdl", true},
        {"sound/\xC3\xB1.wav", true}, {"sound/my wind.wav", false},
        {"sound/a\tb.wav", false},    {"maps/what?.bsp", false},
        {"maps/no#1.bsp", false},     {"maps/100%.bsp", false},
        {"maps/del\x7F.bsp", false},
    };
    for (const auto& row : table)
        EXPECT_EQ(requestable(row.path), row.requestable) << row.path;
}

// An already lower-case path gives nothing. When both folders and name differ, the all-lower path
// comes first, then the one with only the file name lowered. "Top.wad" gives just one.
TEST(DownloadUrlTest, TriesTheLowerCaseNamesThatDiffer) {
    const struct {
        const char* path;
        std::vector<std::string> names;
    } table[] = {
        {"maps/de_x.bsp", {}},
        {"maps/DE_X.bsp", {"maps/de_x.bsp"}},
        {"Maps/de_x.bsp", {"maps/de_x.bsp"}},
        {"Sound/Ambience/Wind.wav", {"sound/ambience/wind.wav", "Sound/Ambience/wind.wav"}},
        {"Top.wad", {"top.wad"}},
    };
    for (const auto& row : table)
        EXPECT_EQ(lowerCaseNames(row.path), row.names) << row.path;
}

// The host is lower-cased and its port dropped. A path without a scheme has no host.
TEST(DownloadUrlTest, HostOfAUrl) {
    EXPECT_EQ(hostOf("http://FastDL.Example:8080/cstrike/"), "fastdl.example");
    EXPECT_EQ(hostOf("https://127.0.0.1/x"), "127.0.0.1");
    EXPECT_EQ(hostOf("/relative/path"), std::nullopt);
}

} // namespace
} // namespace rotaplan::http
