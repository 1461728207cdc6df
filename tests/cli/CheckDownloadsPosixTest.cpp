// `check --downloads` against the tests' web server on 127.0.0.1.

#include "cli/TerminalFolderAccess.h"
#include "tests/http/WebServer.h"
#include "tests/support/RunCliInProcess.h"
#include "tests/support/SmallGameFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::ProgramOutcome;
using testing::WebServer;
using testing::writeBytes;
using Lines = std::vector<std::string>;

// The map's entities name a model (the cycler's) and a sound (the ambient_generic's message),
// which are files a player may fetch along with the map.
const std::string kMap = "{\n\"classname\" \"worldspawn\"\n}\n"
                         "{\n\"classname\" \"cycler\"\n\"model\" \"models/Guard.mdl\"\n}\n"
                         "{\n\"classname\" \"ambient_generic\"\n"
                         "\"message\" \"ambience/wind.wav\"\n}\n";

class CheckDownloadsTest : public testing::SmallGameFolders {
protected:
    const std::string settingsPath = dir.file("settings.ini");
    const SettingsFiles settings{settingsPath};
    WebServer server{{}};
    std::string mapBytes;

    void SetUp() override {
        // A non-empty refusal means the web server could not be started here, so the test is
        // skipped rather than failed.
        if (!server.refusal().empty())
            GTEST_SKIP() << server.refusal();
        makeGameFolder("de_a\n", {});
        testing::MapDescription map;
        map.entities = kMap;
        mapBytes = testing::mapFileBytes(map);
        putFile("cstrike/maps/de_a.bsp", mapBytes);
        // The .res file adds the sky and the sound to what players fetch; its first line is a
        // comment.
        putFile("cstrike/maps/de_a.res", "// sky\ngfx/env/skyup.tga\nsound/ambience/wind.wav\n");
        putFile("cstrike/models/Guard.mdl", testing::modelBytes());
        // The sound is only in valve, at 7 bytes, so the 6-byte copy on the mirror gives the size
        // warning.
        putFile("valve/sound/ambience/wind.wav", std::string(7, 'w'));
        putFile("cstrike/gfx/env/skyup.tga", std::string(3, 's'));
        // The mirror has the map, the model only in lower case, the sound in another size,
        // and no sky.
        server.serve("mirror/maps/de_a.bsp", mapBytes.size());
        server.serve("mirror/models/guard.mdl", testing::modelBytes().size());
        server.serve("mirror/sound/ambience/wind.wav", 6);
    }

    // Each call runs `check` with the given arguments, through the terminal's folder access and
    // the fixture's settings file.
    ProgramOutcome run(const Lines& args) {
        Lines arguments{"check"};
        arguments.insert(arguments.end(), args.begin(), args.end());
        const std::unique_ptr<cli::FolderAccess> folders = cli::terminalFolderAccess(settings);
        return testing::runCli(arguments, *folders, settings);
    }

    // The lines after the folder check's own, which end with the rotation's note.
    static std::string mirrorLines(const std::string& out) {
        // rfind finds the last note; when the note is missing, the whole output is returned so
        // that a failing expectation shows all of it.
        const std::string last = "is in the rotation here\n";
        const std::size_t end = out.rfind(last);
        return end == std::string::npos ? out : out.substr(end + last.size());
    }
};

TEST_F(CheckDownloadsTest, NamesEachFaultOfTheMirrorThatServerCfgNames) {
    const std::string mirror = server.origin() + "/mirror";
    putFile("cstrike/server.cfg", "hostname \"x\"\nsv_downloadurl \"" + mirror + "\"\n");
    // A bare --downloads takes the mirror from the sv_downloadurl line in server.cfg.
    const ProgramOutcome outcome = run({"--downloads", "cstrike"});
    EXPECT_EQ(mirrorLines(outcome.out),
              mirror +
                  "/models/Guard.mdl: warning: the mirror has models/Guard.mdl only in other "
                  "letter case, as models/guard.mdl (HTTP 404): its web server tells letter case "
                  "apart, so players can't fetch it\n" +
                  mirror +
                  "/sound/ambience/wind.wav: warning: the mirror's sound/ambience/wind.wav has 6 "
                  "bytes, the game folder's 7: players fetch another file than the server's\n" +
                  mirror +
                  "/gfx/env/skyup.tga: warning: the mirror lacks gfx/env/skyup.tga (HTTP 404): "
                  "players fetch it slowly from the game server, or not at all\n")
        << outcome.out << outcome.err;
    EXPECT_EQ(outcome.exitCode, 1);
    // The mirror is asked about each file by HEAD alone; requests whose path ends in '/' are for
    // the mirror's root, so they are not checked.
    for (const WebServer::LoggedRequest& request : server.requests()) {
        if (!request.path.ends_with('/')) {
            EXPECT_EQ(request.method, "HEAD") << request.path << ": no file is downloaded";
        }
    }
}

// Every file the mirror is given matches the folder's copy in both name and size, so no line is
// printed and the exit code is 0.
TEST_F(CheckDownloadsTest, AMirrorGivenOrNamedNowhere) {
    server.serve("elsewhere/maps/de_a.bsp", mapBytes.size());
    server.serve("elsewhere/models/Guard.mdl", testing::modelBytes().size());
    server.serve("elsewhere/sound/ambience/wind.wav", 7);
    server.serve("elsewhere/gfx/env/skyup.tga", 3);
    const ProgramOutcome fine = run({"--downloads=" + server.origin() + "/elsewhere", "cstrike"});
    EXPECT_EQ(mirrorLines(fine.out), "");
    EXPECT_EQ(fine.exitCode, 0) << fine.out << fine.err;

    // Nothing listens on port 1, so the mirror can't be reached.
    const ProgramOutcome closed = run({"--downloads=http://127.0.0.1:1/", "cstrike"});
    const std::string said = mirrorLines(closed.out);
    EXPECT_EQ(said.rfind("http://127.0.0.1:1/: error: the download mirror http://127.0.0.1:1/: "
                         "it can't be reached",
                         0),
              0u)
        << said;
    // The only newline is the last character, so the error is printed once and not once per file.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once";

    // Without server.cfg there is no mirror to ask: exit code 2, and stderr names the file that
    // was read.
    const ProgramOutcome unnamed = run({"--downloads", "cstrike"});
    EXPECT_EQ(unnamed.exitCode, 2);
    EXPECT_NE(unnamed.err.find("cstrike/server.cfg"), std::string::npos) << unnamed.err;
    putFile("cstrike/server.cfg", "// no mirror\n");
    EXPECT_EQ(run({"--downloads", "cstrike"}).err,
              "rotaplan-cli check: cstrike/server.cfg sets no sv_downloadurl: give the mirror as "
              "--downloads=URL\n");
}

} // namespace
} // namespace rotaplan
