/*
 * Checks listedNames, which reads the entries of a web server's folder index page, against pages
 * shaped like three common servers' and one page that must yield nothing. Names come from the
 * decoded href, not the link text: the third row's link text is "x", yet its name is the decoded
 * href. A trailing '/' is dropped.
 */
#include "remote/http/IndexListing.h"

#include <gtest/gtest.h>

namespace rotaplan::http {
namespace {

TEST(IndexListingTest, ReadsTheNamesOfCommonIndexPages) {
    const struct {
        const char* server;
        const char* page;
        std::vector<std::string> names;
    } table[] = {
        {"Apache",
         "<tr><td><a href=\"?C=N;O=D\">Name</a></td></tr>"
         "<tr><td><a href=\"/cstrike/\">Parent Directory</a></td></tr>"
         "<tr><td><a href=\"De_Dust.bsp\">De_Dust.bsp</a></td></tr>"
         "<tr><td><a href=\"Sub%20Folder/\">Sub Folder/</a></td></tr>",
         {"cstrike", "De_Dust.bsp", "Sub Folder"}},
        {"nginx",
         "<h1>Index of /maps/</h1><hr><pre><a href=\"../\">../</a>\n"
         "<a href=\"de_x.bsp\">de_x.bsp</a>   14-Dec-2026 10:00  1234\n"
         "<a href=\"R%26D.wad\">R&amp;D.wad</a>\n",
         {"de_x.bsp", "R&D.wad"}},
        {"Python",
         "<ul>\n<li><a href=\"VIP/\">VIP/</a></li>\n<li><a href=\"a&amp;b.mdl\">a&amp;b.mdl</a>"
         "</li>\n<li><a HREF='%C3%B1.wav'>x</a></li>\n</ul>",
         {"VIP", "a&b.mdl", "\xC3\xB1.wav"}},
        {"links away",
         "<a href=\"http://elsewhere.example/x.bsp\">x</a><a href=\"./\">.</a>"
         "<a href=\"bad%zz.bsp\">bad</a><a href=y.bsp>unquoted</a>",
         {}},
    };
    // Rows show what is skipped: sort links such as ?C=N;O=D, "../" and "./", links to another
    // host, a bad escape like %zz and an unquoted href. The first row's parent link "/cstrike/"
    // still yields "cstrike".
    for (const auto& row : table)
        EXPECT_EQ(listedNames(row.page), row.names) << row.server;
}

} // namespace
} // namespace rotaplan::http
