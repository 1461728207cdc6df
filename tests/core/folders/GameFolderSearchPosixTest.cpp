/*
 * Tests how Steam's libraryfolders.vdf text is read and how a cstrike game folder is located under
 * a home folder. steamLibraryFolders is given VDF text in both layouts, as well as malformed text.
 * likelyGameFolders must list its candidate folders in a fixed order. findGameFolder runs on
 * temporary trees built by makeGameFolder and listLibraries. It must return the first candidate
 * that has maps/ and mapcycle.txt, skip one with maps/ but no mapcycle.txt, and return "" when
 * nothing matches.
 */
#include "core/folders/GameFolderSearch.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;
using Folders = std::vector<std::string>;

// Only "path" directly inside a numbered block counts: the "path" nested in "apps" is ignored. The
// "PATH" key in block "1" is still read, which shows that the key is matched regardless of case.
constexpr const char* kCurrentLayout = R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/u/.local/share/Steam"
		"label"		""
		"apps"
		{
			"10"		"1234"
			"path"		"/not/a/library"
		}
	}
	"1"
	{
		"label"		"games"
		"PATH"		"/mnt/games/Steam Library"
	}
}
)";

TEST(SteamLibraryFolders, ReadsTheNumberedLibrariesOfEitherLayout) {
    struct Case {
        const char* name;
        std::string vdf;
        Folders expected;
    };
    const Case cases[] = {
        {"CurrentLayout",
         kCurrentLayout,
         {"/home/u/.local/share/Steam", "/mnt/games/Steam Library"}},
        {"OlderLayout",
         "\"LibraryFolders\" { \"TimeNextStatsReport\" \"1\" \"ContentStatsID\" \"-5\" "
         "\"1\" \"/data/steam\" \"2\" \"/more\" }",
         {"/data/steam", "/more"}},
        {"EscapesAndComments",
         "// written by Steam\n\"libraryfolders\" { \"0\" { \"path\" \"D:\\\\Steam \\\"X\\\"\" "
         "} // a comment { \"1\" \"/no\"\n }",
         {"D:\\Steam \"X\""}},
        {"BareTokens", "libraryfolders { 0 { path /bare/path } }", {"/bare/path"}},
        {"OtherOuterName", "\"config\" { \"0\" { \"path\" \"/x\" } \"1\" \"/y\" }", {}},
        {"EmptyPathLeftOut", "\"libraryfolders\" { \"0\" { \"path\" \"\" } }", {}},
        {"Empty", "", {}},
        {"CutShort",
         "\"libraryfolders\" { \"0\" { \"path\" \"/kept\" } \"1\" { \"path\" \"/cut",
         {"/kept", "/cut"}},
        {"StrayCloseEndsIt", "} \"libraryfolders\" { \"1\" \"/x\" }", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(steamLibraryFolders(c.vdf), c.expected);
    }
}

const std::string kGameInLibrary = "steamapps/common/Half-Life/cstrike";

void makeGameFolder(const std::string& folder) {
    stdfs::create_directories(folder + "/maps");
    writeBytes(folder + "/mapcycle.txt", "");
}

// Writes the Steam installation's library list naming the folders.
void listLibraries(const std::string& steamRoot, const Folders& libraries) {
    // Writes the current layout, with one numbered block holding a "path" key for each library.
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i)
        vdf +=
            "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + libraries[i] + "\"\n\t}\n";
    stdfs::create_directories(steamRoot + "/steamapps");
    writeBytes(steamRoot + "/steamapps/libraryfolders.vdf", vdf + "}\n");
}

TEST(GameFolderSearch, TriesSteamThenItsLibrariesThenTheDedicatedServersPlaces) {
    TempDir home;
    TempDir elsewhere;
    const std::string steam = home.file(".local/share/Steam");
    const std::string library = elsewhere.file("SteamLibrary");
    // The installation lists itself; a relative path names no place.
    listLibraries(steam, {steam, library + "/", "relative/lib"});
    // Order: ~/.steam/steam, then ~/.local/share/Steam, then its listed libraries, then
    // ~/hlds/cstrike, then ~/Steam.
    EXPECT_EQ(likelyGameFolders(home.str()),
              (Folders{home.file(".steam/steam/" + kGameInLibrary), steam + "/" + kGameInLibrary,
                       library + "/" + kGameInLibrary, home.file("hlds/cstrike"),
                       home.file("Steam/" + kGameInLibrary)}));
    // An empty home folder yields no candidates.
    EXPECT_TRUE(likelyGameFolders("").empty());
}

TEST(GameFolderSearch, FindsTheFirstPlaceThatHoldsAGameFolder) {
    struct Case {
        const char* name;
        Folders gameFolders;  // under the home folder
        Folders failingCheck; // under the home folder: a maps folder but no mapcycle.txt
        Folders libraries;    // listed by ~/.steam/steam, in a temporary folder of their own
        std::string expected; // under the home folder, or "lib:" and a library holding the game
    };
    const std::string game = kGameInLibrary;
    // FirstSteamRootFirst puts ~/.steam/steam ahead of ~/.local/share/Steam.
    // LibraryBeforeTheServer gets past the "empty" library, which holds no game, to "games".
    const Case cases[] = {
        {"Nothing", {}, {}, {}, ""},
        {"DedicatedServerOnly", {"hlds/cstrike"}, {}, {}, "hlds/cstrike"},
        {"SteamCmdOnly", {"Steam/" + game}, {}, {}, "Steam/" + game},
        {"SteamBeforeTheServer",
         {"hlds/cstrike", ".local/share/Steam/" + game},
         {},
         {},
         ".local/share/Steam/" + game},
        {"FirstSteamRootFirst",
         {".local/share/Steam/" + game, ".steam/steam/" + game},
         {},
         {},
         ".steam/steam/" + game},
        {"LibraryBeforeTheServer", {"hlds/cstrike"}, {}, {"empty", "games"}, "lib:games"},
        {"FolderFailingTheCheckSkipped",
         {"hlds/cstrike"},
         {".steam/steam/" + game},
         {},
         "hlds/cstrike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        TempDir libraries;
        for (const std::string& folder : c.gameFolders)
            makeGameFolder(home.file(folder));
        for (const std::string& folder : c.failingCheck)
            stdfs::create_directories(home.file(folder) + "/maps");
        Folders listed;
        for (const std::string& library : c.libraries) {
            listed.push_back(libraries.file(library));
            stdfs::create_directories(listed.back());
        }
        if (!listed.empty()) {
            // The libraries are listed by ~/.steam/steam, and only "games" receives a game folder.
            listLibraries(home.file(".steam/steam"), listed);
            makeGameFolder(libraries.file("games/" + game));
        }
        // An empty case means nothing is found. The "lib:" prefix maps to that library's game
        // path, and anything else is taken under the home folder.
        const std::string expected = c.expected.empty() ? ""
                                     : c.expected.rfind("lib:", 0) == 0
                                         ? libraries.file(c.expected.substr(4) + "/" + game)
                                         : home.file(c.expected);
        EXPECT_EQ(findGameFolder(home.str()), expected);
    }
}

} // namespace
} // namespace rotaplan
