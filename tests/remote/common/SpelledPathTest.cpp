/*
 * Checks spelledPath, which walks a path below a base folder name by name. Each name takes its
 * spelling from the listing of the folder before it: an exact match first, else the first match
 * ignoring case, in listing order. The result gives the spelled path, whether any name changed
 * case, and the listing entry of the last name; a name with no match gives nothing.
 */
#include "remote/common/SpelledPath.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace rotaplan::remote {
namespace {

// Each name of the path as the listing of its folder spells it; listings in the server's order.
TEST(SpelledPath, EachNameTakesTheListingsSpelling) {
    const std::map<std::string, std::vector<std::string>> folders = {
        {"/srv", {"CSTRIKE", "cstrike", "Valve"}},
        {"/srv/cstrike", {"MAPS", "Maps"}},
        {"/srv/cstrike/MAPS", {"de_x.bsp", "DE_Y.BSP", "de_y.bsp"}},
        {"/srv/Valve", {"halflife.wad"}},
    };
    const std::vector<std::string> none;
    // An unlisted folder lists nothing, which is why "de_x.bsp/more" is not found: the file is
    // never listed as a folder.
    const auto listing = [&](const std::string& folder) -> const std::vector<std::string>& {
        const auto at = folders.find(folder);
        return at == folders.end() ? none : at->second;
    };
    const auto nameOf = [](const std::string& name) -> std::string_view { return name; };
    struct Case {
        const char* path;
        const char* spelled; // nullptr: not found
        bool otherCase;
    };
    // Traced: "cstrike" matches exactly though "CSTRIKE" comes first. "maps" has no exact match,
    // so MAPS, the first of MAPS and Maps, wins. de_x.bsp then matches exactly, and the one
    // changed name makes otherCase true.
    const Case cases[] = {
        {"cstrike/maps/de_x.bsp", "cstrike/MAPS/de_x.bsp", true},  // the first of two spellings
        {"cstrike/MAPS/de_y.bsp", "cstrike/MAPS/de_y.bsp", false}, // its own before an earlier
        {"cstrike/MAPS/de_Y.bsp", "cstrike/MAPS/DE_Y.BSP", true},
        {"valve/halflife.wad", "Valve/halflife.wad", true},
        {"CSTRIKE", "CSTRIKE", false},
        {"cstrike/maps/de_z.bsp", nullptr, false},
        {"cstrike/maps/de_x.bsp/more", nullptr, false},
        {"czero/maps", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto spelled = spelledPath<std::string>("/srv", c.path, listing, nameOf);
        ASSERT_EQ(spelled.has_value(), c.spelled != nullptr);
        if (!spelled)
            continue;
        EXPECT_EQ(spelled->path, c.spelled);
        EXPECT_EQ(spelled->otherCase, c.otherCase);
        EXPECT_EQ(*spelled->entry, spelled->path.substr(spelled->path.rfind('/') + 1));
    }
}

} // namespace
} // namespace rotaplan::remote
