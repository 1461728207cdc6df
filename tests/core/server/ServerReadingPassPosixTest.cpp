/*
 * Runs checkRotation with the rotation's line pass and the server reading pass over one fixed
 * rotation inside a temporary folder. It compares the printed report with the rotation's own
 * findings followed by each case's server findings. Each case wipes and rebuilds the cstrike tree
 * with only its own files, so server.cfg, the plugin list and maps.ini from one case never reach
 * the next. The current folder is switched to the temporary one because LocalGameFolder is given
 * the relative path 'cstrike'.
 */
#include "core/server/ServerReadingPass.h"

#include "core/folders/LocalGameFolder.h"
#include "core/rotation/RotationCheck.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace rotaplan {
namespace {

using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::writeBytes;
using Files = std::vector<std::pair<std::string, std::string>>;

const MapsFolder kMaps{{"dust_valley", "harbor_run", "lumber_mill", "de_next", "de_dust2"}};
// Each line is chosen to draw a finding. The blank before 'harbor_run' and the comment after
// 'lumber_mill' change how the plugin's line reader takes them. That comment also makes 'de_next'
// rule text, and the '.bsp' suffix names no map.
const std::string kCycle = "dust_valley\r\n"
                           " harbor_run\r\n"
                           "lumber_mill // small map\r\n"
                           "de_next\r\n"
                           "dust_valley.bsp\r\n";
// What the rotation's own pass says of it.
const std::string kCycleFaults =
    "mapcycle.txt:3: error: 'lumber_mill' swallows line 4: with a comment after it on its line, "
    "the server reads 'de_next' as the rule text of 'lumber_mill', not as a map; the comment "
    "belongs on a line of its own\n"
    "mapcycle.txt:5: error: 'dust_valley.bsp' names no map: a '.bsp' suffix, which the server "
    "adds itself; did you mean 'dust_valley'?\n";
// Expected whenever no enabled plugin rereads the rotation and server.cfg does not point
// elsewhere; cases that enable nextmap or redirect mapcyclefile leave it out.
const std::string kReadOnce =
    "mapcycle.txt: note: no plugin here reads the rotation again: the server reads it once, at "
    "its first map change, so it plays an edited rotation only after a restart or a change of "
    "mapcyclefile\n";
const std::string kPlugins = "cstrike/addons/amxmodx/configs/plugins.ini";
const std::string kMapsIni = "cstrike/addons/amxmodx/configs/maps.ini";

struct ServerCase {
    const char* name;
    Files files;
    std::string out; // after the rotation's own findings
};

// Naming 'MAPCYCLE.TXT' counts as naming this file, so that case gives only the read-once note.
// When server.cfg redirects mapcyclefile while nextmap is enabled, only the redirect warning
// appears, with no line-by-line nextmap findings.
const ServerCase kServerCases[] = {
    {"no server.cfg and no plugin", {}, kReadOnce},
    {"server.cfg leaves mapcyclefile as it is, or names this file in other letter case",
     {{"cstrike/server.cfg", "hostname \"x\"\nmapcyclefile MAPCYCLE.TXT\n"}},
     kReadOnce},
    {"server.cfg names another file",
     {{"cstrike/server.cfg",
       "hostname \"x\"\r\nmapcyclefile mapcycle_night.txt // evenings\r\nsv_gravity 800\r\n"}},
     "mapcycle.txt: warning: cstrike/server.cfg:2 sets mapcyclefile to 'mapcycle_night.txt': "
     "the server reads that file, not this one\n"},
    {"AMX Mod X without nextmap", {{kPlugins, "admin.amxx\nnextmap.amxx disabled\n"}}, kReadOnce},
    // nextmap.sma reads each line whole, the game library token by token.
    {"AMX Mod X's nextmap reads the lines otherwise",
     {{kPlugins, "admin.amxx\t\t; admin base\nnextmap.amxx\t\t; displays next map\n"}},
     "mapcycle.txt:2: warning: AMX Mod X's nextmap, which picks the next map, skips this line, "
     "as it starts with no letter or digit: the server never plays 'harbor_run' from it\n"
     "mapcycle.txt:3: warning: AMX Mod X's nextmap, which picks the next map, skips this line, "
     "as it reads the whole line as one map's name: the server never plays 'lumber_mill' from "
     "it\n"
     "mapcycle.txt:4: note: AMX Mod X's nextmap, which picks the next map, plays 'de_next' from "
     "this line, which the game library reads otherwise\n"
     "mapcycle.txt:5: note: AMX Mod X's nextmap, which picks the next map, plays 'dust_valley' "
     "from this line, which the game library reads otherwise\n"},
    {"nextmap, when server.cfg points the server at another file, reads that one",
     {{kPlugins, "nextmap.amxx\n"}, {"cstrike/server.cfg", "mapcyclefile other.txt\n"}},
     "mapcycle.txt: warning: cstrike/server.cfg:1 sets mapcyclefile to 'other.txt': the server "
     "reads that file, not this one\n"},
    {"the maps that AMX Mod X's maps.ini offers for a vote",
     {{kMapsIni, "; Maps configuration file\r\nde_dust2\r\nde_nowhere\r\nDE_DUST2 ; case\r\n"
                 "harbor_run.bsp\r\n"}},
     "cstrike/addons/amxmodx/configs/maps.ini:3: error: 'de_nowhere' names no map: there is no "
     "maps/de_nowhere.bsp\n"
     "cstrike/addons/amxmodx/configs/maps.ini:4: warning: 'DE_DUST2' names maps/de_dust2.bsp in "
     "other letter case: the server finds it, but players can't download it from a web mirror, "
     "where letter case counts; did you mean 'de_dust2'?\n" +
         kReadOnce},
};

// Prints findings in compiler style. names is indexed by the severity's integer value, so its
// order must match note, warning, error. A line of 0 marks a finding about the whole file, printed
// as 'mapcycle.txt: note: ...' with no line number.
std::string printed(const std::vector<Finding>& findings) {
    const char* names[] = {"note", "warning", "error"};
    std::string text;
    for (const Finding& finding : findings) {
        text += finding.file;
        if (finding.line > 0)
            text += ":" + std::to_string(finding.line);
        text += std::string(": ") + names[static_cast<int>(finding.severity)] + ": " +
                finding.message + "\n";
    }
    return text;
}

TEST(ServerReadingPass, SaysWhetherTheServerAndItsPluginsReadTheRotationAndHow) {
    TempDir dir;
    ScopedCurrentDir inside{dir.str()};
    const CheckPasses passes{&rotationLinesPass(), &serverReadingPass()};
    for (const ServerCase& c : kServerCases) {
        SCOPED_TRACE(c.name);
        // Clearing the tree keeps the previous case's files from adding findings; an empty maps
        // folder is recreated each time.
        std::filesystem::remove_all(dir.path() / "cstrike");
        std::filesystem::create_directories(dir.path() / "cstrike" / "maps");
        for (const auto& [path, bytes] : c.files) {
            // The plugin and maps.ini paths are nested several folders deep, so their parents are
            // made first.
            std::filesystem::create_directories((dir.path() / path).parent_path());
            writeBytes(dir.file(path), bytes);
        }
        LocalGameFolder folder("cstrike");
        const RotationReport report = checkRotation(kCycle, kMaps, passes, "mapcycle.txt", &folder);
        EXPECT_EQ(printed(report.findings), kCycleFaults + c.out);
    }
}

} // namespace
} // namespace rotaplan
