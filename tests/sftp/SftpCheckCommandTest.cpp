#include "core/check/CheckCommand.h"
#include "tests/sftp/SftpTestFixture.h"
#include "tests/support/MapFileWriter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rotaplan::testing {
namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(SftpTest, CheckCommandFindsWhatItFindsInALocalCopy) {
    writeBytes(cycleFile(), "de_dust2\nde_missing\nDE_AZTEC\n\nde_dust2\n");
    writeBytes(mapsFolder() + "/de_dust2.bsp", "");
    writeBytes(mapsFolder() + "/de_aztec.bsp", "");
    writeBytes(mapsFolder() + "/de_unused.bsp", "");

    std::ostringstream localOut, localErr;
    const int localStatus = runCheckCommand({"--unused", folder_}, "", localOut, localErr);

    // Through the alias the client folder's config gives the server.
    const std::string where = address();
    std::ostringstream out, err;
    const int status = runCheckCommand({"--unused", where}, "", out, err,
                                       *networkFolderOpener(prompter_, options()));
    EXPECT_EQ(status, localStatus);
    EXPECT_EQ(replaced(out.str(), where, folder_), localOut.str());
    EXPECT_EQ(err.str(), "");
}

// The map files are read over the connection a range at a time, and the files they name are
// found with their letter case, beside the game folder too.
TEST_F(SftpTest, CheckCommandReadsTheMapFilesAsALocalCopyWould) {
    writeBytes(cycleFile(), "de_dust2\nde_cut\n");
    MapDescription dust;
    dust.entities = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\\half-life\\valve\\halflife.wad;"
                    "gone.wad\"\n}\n{\n\"classname\" \"cycler\"\n\"model\" "
                    "\"models/tree.mdl\"\n}\n{\n\"classname\" \"env_sprite\"\n\"model\" "
                    "\"sprites/missing.spr\"\n}\n";
    dust.textures = {{}};
    writeBytes(mapsFolder() + "/de_dust2.bsp", mapFileBytes(dust));
    MapDescription cut;
    cut.cutAt = 100;
    writeBytes(mapsFolder() + "/de_cut.bsp", mapFileBytes(cut));
    std::filesystem::create_directories(folder_ + "/models");
    writeBytes(folder_ + "/models/Tree.mdl", modelBytes());
    std::filesystem::create_directories(folder_ + "/../valve");
    writeBytes(folder_ + "/../valve/halflife.wad", wadBytes());

    std::ostringstream localOut, localErr;
    const int localStatus = runCheckCommand({folder_}, "", localOut, localErr);
    const std::string where = address();
    std::ostringstream out, err;
    const int status =
        runCheckCommand({where}, "", out, err, *networkFolderOpener(prompter_, options()));
    EXPECT_EQ(status, localStatus);
    EXPECT_EQ(replaced(out.str(), where.substr(0, where.rfind('/')),
                       folder_.substr(0, folder_.rfind('/'))),
              localOut.str());
    EXPECT_NE(localOut.str().find("models/Tree.mdl"), std::string::npos) << localOut.str();
    EXPECT_NE(localOut.str().find("gone.wad"), std::string::npos) << localOut.str();
    EXPECT_EQ(err.str(), "");
}

TEST_F(SftpTest, CheckCommandTakesTheHostKeyOptionAndTellsOfIt) {
    ScriptedPrompter prompter;
    std::vector<std::string> args{"--accept-new-host-key", "--unused", "--", "x"};
    const sftp::SftpOptions taken = remote::takeNetworkOptions(args).sftp;
    EXPECT_TRUE(taken.acceptNewHostKey);
    EXPECT_EQ(args, (std::vector<std::string>{"--unused", "--", "x"}));

    std::ostringstream help, none;
    EXPECT_EQ(remote::runNetworkCheckCommand({"--help"}, "", "", help, none, prompter), 0);
    EXPECT_NE(help.str().find("--accept-new-host-key     trust a host"), std::string::npos)
        << help.str();

    // Without a known host, the advice names the option.
    std::vector<std::string> plain{"sftp://root@127.0.0.1:" + std::to_string(sshServer().port()) +
                                   folder_};
    std::ostringstream out, err;
    SftpOptions unknown = remote::takeNetworkOptions(plain).sftp;
    unknown.sshDirectory = sshServer().sshDirectory();
    sshServer().forgetServer();
    EXPECT_EQ(runCheckCommand(plain, "", out, err, *networkFolderOpener(prompter, unknown)), 2);
    EXPECT_NE(err.str().find(sshServer().fingerprint() +
                             ". Host key verification failed. If the fingerprint is the "
                             "server's, run again with --accept-new-host-key to trust it.\n"),
              std::string::npos)
        << err.str();
}

} // namespace
} // namespace rotaplan::testing
