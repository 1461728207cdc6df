#include "CheckCommand.h"
#include "SftpTestFixture.h"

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

TEST_F(SftpTest, CheckCommandTakesTheHostKeyOptionAndTellsOfIt) {
    ScriptedPrompter prompter;
    std::vector<std::string> args{"--accept-new-host-key", "--unused", "--", "x"};
    const sftp::SftpOptions taken = sftp::takeSftpOptions(args);
    EXPECT_TRUE(taken.acceptNewHostKey);
    EXPECT_EQ(args, (std::vector<std::string>{"--unused", "--", "x"}));

    std::ostringstream help, none;
    EXPECT_EQ(sftp::runNetworkCheckCommand({"--help"}, "", help, none, prompter), 0);
    EXPECT_NE(help.str().find("--accept-new-host-key  trust a host"), std::string::npos)
        << help.str();

    // Without a known host, the advice names the option.
    std::vector<std::string> plain{"sftp://root@127.0.0.1:" + std::to_string(sshServer().port()) +
                                   folder_};
    std::ostringstream out, err;
    SftpOptions unknown = sftp::takeSftpOptions(plain);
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
