/*
 * Runs the res subcommand in process on a small game folder whose rotation holds de_sky and
 * de_plain. It checks the download list printed for each map and the reasons given on stderr for
 * what was left out. It also checks that a stock list from a clean install removes that install's
 * files, and that --write only appends missing lines to a .res file. Every run prefixes "res" to
 * its arguments and builds a fresh terminal FolderAccess from the same settings file.
 */
#include "cli/TerminalFolderAccess.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/RunCliInProcess.h"
#include "tests/support/SmallGameFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::mapFileBytes;
using testing::ProgramOutcome;
using testing::readBytes;
using testing::writeBytes;
using Lines = std::vector<std::string>;

// A map naming WADs of every kind, a sky, sounds and a model, with the files the server has of
// them spread over the folders it searches, some in other letter case.
const std::string kSkyMap =
    "{\n\"classname\" \"worldspawn\"\n"
    "\"wad\" \"\\sierra\\half-life\\valve\\halflife.wad;"
    "\\x\\cstrike\\cstrike.wad;jungle.wad;mytex.wad;gone.wad\"\n"
    "\"skyname\" \"night\"\n}\n"
    "{\n\"classname\" \"ambient_generic\"\n"
    "\"message\" \"ambience/my wind.wav\"\n}\n"
    "{\n\"classname\" \"cycler\"\n\"model\" \"models/custom/guard.mdl\"\n}\n";

// Path and placeholder content of each file the fixture creates. Some names differ in letter case
// from the map's (MyTex.wad, NIGHTft.tga). One sky side exists only under valve, and the detail
// texture only under cstrike_downloads, so the lookup has to search several folders.
const std::vector<std::pair<std::string, std::string>> kSkyFiles = {
    {"cstrike/cstrike.wad", "WAD3"},
    {"cstrike/jungle.wad", "WAD3"},
    {"cstrike/MyTex.wad", "WAD3"},
    {"cstrike/gfx/env/nightup.tga", "tga"},
    {"cstrike/gfx/env/nightdn.tga", "tga"},
    {"cstrike/gfx/env/nightlf.tga", "tga"},
    {"cstrike/gfx/env/nightrt.tga", "tga"},
    {"cstrike/gfx/env/NIGHTft.tga", "tga"},
    {"valve/gfx/env/nightbk.tga", "tga"},
    {"cstrike/maps/de_sky_detail.txt", "// texture detail sx sy\nwall detail/grass 8 8\n"},
    {"cstrike_downloads/gfx/detail/grass.tga", "tga"},
    {"cstrike/overviews/de_sky.txt", "global\n{\n}\n"},
    {"cstrike/overviews/de_sky.bmp", "BM"},
    {"cstrike/sound/ambience/my wind.wav", "RIFF"},
    {"cstrike/models/custom/guard.mdl", "IDST"},
};

// What the client of a stock install lacks of de_sky, in the letter case of the files.
const Lines kSkyList = {
    "cstrike.wad",
    "jungle.wad",
    "MyTex.wad",
    "gfx/env/nightup.tga",
    "gfx/env/nightdn.tga",
    "gfx/env/nightlf.tga",
    "gfx/env/nightrt.tga",
    "gfx/env/NIGHTft.tga",
    "gfx/env/nightbk.tga",
    "maps/de_sky_detail.txt",
    "overviews/de_sky.txt",
    "\"sound/ambience/my wind.wav\"",
    "gfx/detail/grass.tga",
    "overviews/de_sky.bmp",
};

// Ends every line with end, the last one included. An empty list gives an empty string.
std::string joined(const Lines& lines, const std::string& end = "\n") {
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// `res` run as rotaplan-cli runs it, on a game folder with de_sky and a plain map in rotation.
class ResSubcommandTest : public testing::SmallGameFolders {
protected:
    const std::string settingsPath = dir.file("settings.ini");
    const SettingsFiles settings{settingsPath};

    void SetUp() override {
        // The rotation order, de_sky then de_plain, is the order in which the later tests expect
        // the per-map output.
        makeGameFolder("de_sky\nde_plain\n", {"de_plain.bsp"});
        testing::MapDescription sky;
        sky.entities = kSkyMap;
        // de_sky.bsp carries kSkyMap as its entities. This is where res finds the wad list, the
        // sky name, the sound and the model.
        writeBytes(dir.file("cstrike/maps/de_sky.bsp"), mapFileBytes(sky));
        for (const auto& [path, bytes] : kSkyFiles)
            putFile(path, bytes);
    }

    ProgramOutcome run(const Lines& args) {
        Lines arguments{"res"};
        arguments.insert(arguments.end(), args.begin(), args.end());
        // A new FolderAccess is built for each run from the same settings path.
        const std::unique_ptr<cli::FolderAccess> folders = cli::terminalFolderAccess(settings);
        return testing::runCli(arguments, *folders, settings);
    }
};

TEST_F(ResSubcommandTest, ListsWhatTheClientMustDownloadAndSaysWhatItLeftOut) {
    const ProgramOutcome outcome = run({"--folder", "cstrike", "de_sky"});
    // The list follows kSkyList's order and uses the files' own letter case. halflife.wad and
    // gone.wad are missing from it.
    EXPECT_EQ(outcome.out, joined(kSkyList));
    EXPECT_EQ(outcome.err,
              "rotaplan-cli res: cstrike/maps/de_sky.res: left out halflife.wad: the engine's own "
              "file, which the server never sends\n"
              "rotaplan-cli res: cstrike/maps/de_sky.res: left out gone.wad: it is in none of "
              "the folders the server searches\n");
    // Only gone.wad, which no searched folder holds, is blamed for exit code 1. halflife.wad is
    // left out with a different reason.
    EXPECT_EQ(outcome.exitCode, 1) << "a WAD the server can't send";
}

TEST_F(ResSubcommandTest, WithoutMapsListsEachMapOfTheRotation) {
    const ProgramOutcome outcome = run({"--folder", "cstrike"});
    EXPECT_EQ(outcome.out,
              "// cstrike/maps/de_sky.res\n" + joined(kSkyList) + "// cstrike/maps/de_plain.res\n");
    // A map with no .bsp reports the path it tried and ends with exit code 1.
    const ProgramOutcome unread = run({"--folder", "cstrike", "de_gone"});
    EXPECT_NE(unread.err.find("cstrike/maps/de_gone.bsp: "), std::string::npos) << unread.err;
    EXPECT_EQ(unread.exitCode, 1);
}

TEST_F(ResSubcommandTest, StockListOfACleanInstallLeavesItsFilesOut) {
    for (const char* path : {"clean/cstrike/cstrike.wad", "clean/cstrike/gfx/env/NightUp.tga",
                             "clean/valve/gfx/env/nightdn.tga", "clean/valve/halflife.wad"})
        putFile(path, "");
    const ProgramOutcome listed = run({"--stock-list", "clean/cstrike"});
    // The list holds files of both the clean cstrike folder and the clean valve folder, as paths
    // relative to them, in the case found on disk.
    EXPECT_EQ(listed.out, "cstrike.wad\ngfx/env/NightUp.tga\ngfx/env/nightdn.tga\nhalflife.wad\n");
    EXPECT_EQ(listed.exitCode, 0);
    writeBytes(dir.file("stock.txt"), listed.out);

    const ProgramOutcome outcome = run({"--folder", "cstrike", "--stock", "stock.txt", "de_sky"});
    Lines expected = kSkyList;
    // Stock entries match regardless of case: gfx/env/NightUp.tga in the list removes
    // gfx/env/nightup.tga. halflife.wad was never printed, so it needs no removal.
    std::erase_if(expected, [](const std::string& line) {
        return line == "cstrike.wad" || line == "gfx/env/nightup.tga" ||
               line == "gfx/env/nightdn.tga";
    });
    EXPECT_EQ(outcome.out, joined(expected));
    EXPECT_NE(outcome.err.find("left out gfx/env/nightup.tga: a file of the stock install"),
              std::string::npos)
        << outcome.err;

    // --stock-list takes no map and no --write. Those uses, a missing clean folder and a missing
    // stock file all end with exit code 2.
    for (const Lines& args : {Lines{"--stock-list", "clean/cstrike", "de_sky"},
                              Lines{"--stock-list", "clean/cstrike", "--write"}})
        EXPECT_EQ(run(args).exitCode, 2);
    EXPECT_EQ(run({"--stock-list", "clean/none"}).exitCode, 2);
    EXPECT_EQ(run({"--folder", "cstrike", "--stock", "none.txt"}).exitCode, 2);
}

TEST_F(ResSubcommandTest, WriteAddsWhatTheResLacksAndKeepsWhatItHas) {
    // The hand-written file uses CRLF breaks, has a comment after an entry and an upper-case
    // quoted entry, and has no break after its last line.
    const std::string handWritten = "// de_sky's downloads\r\njungle.wad // ours\r\n"
                                    "\"GFX/ENV/NIGHTUP.TGA\"\r\nreadme_sky.txt";
    writeBytes(dir.file("cstrike/maps/de_sky.res"), handWritten);
    const ProgramOutcome outcome = run({"--write", "--folder", "cstrike"});
    Lines added;
    for (const std::string& line : kSkyList) {
        if (line != "jungle.wad" && line != "gfx/env/nightup.tga")
            added.push_back(line);
    }
    // The added lines use the file's CRLF breaks, and a break is first put after the unterminated
    // last line. jungle.wad and the quoted upper-case nightup count as present, and readme_sky.txt
    // is kept as it was.
    EXPECT_EQ(readBytes(dir.file("cstrike/maps/de_sky.res")),
              handWritten + "\r\n" + joined(added, "\r\n"));
    Lines said;
    for (const std::string& line : added)
        said.push_back("cstrike/maps/de_sky.res: added " + line);
    EXPECT_EQ(outcome.out, joined(said) + "cstrike/maps/de_plain.res: nothing to add\n");
    // A map with nothing to add gets no .res file created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("cstrike/maps/de_plain.res")));

    std::filesystem::remove(dir.file("cstrike/maps/de_sky.res"));
    run({"--write", "--folder", "cstrike", "de_sky"});
    // A .res written from nothing uses LF breaks and kSkyList's order.
    EXPECT_EQ(readBytes(dir.file("cstrike/maps/de_sky.res")), joined(kSkyList));
    const ProgramOutcome again = run({"--write", "--folder", "cstrike", "de_sky"});
    EXPECT_EQ(again.out, "cstrike/maps/de_sky.res: nothing to add\n");
    // Only de_sky.res is new in maps: no temporary or backup file is left behind.
    EXPECT_EQ(testing::folderNames(dir.file("cstrike/maps")),
              (Lines{"de_plain.bsp", "de_sky.bsp", "de_sky.res", "de_sky_detail.txt"}));
}

} // namespace
} // namespace rotaplan
