/*
 * Runs the command-line check command in process on a game folder twice, once by its local path
 * and once over SFTP through the fixture's server. It expects the same exit code and output from
 * both, once the remote address in the output is turned back into the local path. Each run builds
 * a NetworkFolderAccess from the fixture's SFTP options with no FTP options, and hands runCli the
 * arguments with "check" put first. A third test covers --accept-new-host-key: its help line, the
 * refusal that names it, and that a key accepted with it is recorded.
 */
#include "cli/NetworkFolderAccess.h"
#include "tests/sftp/SftpTestFixture.h"
#include "tests/support/MapFileWriter.h"
#include "tests/support/RunCliInProcess.h"

#include <gtest/gtest.h>

namespace rotaplan::testing {
namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// `check` as the terminal runs it, on folders reached with these options before its own.
ProgramOutcome check(Prompter& prompter, SftpOptions options, std::vector<std::string> arguments) {
    cli::NetworkFolderAccess folders(prompter, {.sftp = std::move(options), .ftp = {}});
    // The subcommand goes first, so the caller's options follow it, as they would when typed in a
    // terminal.
    arguments.insert(arguments.begin(), "check");
    return runCli(arguments, folders);
}

TEST_F(SftpTest, CheckCommandFindsWhatItFindsInALocalCopy) {
    // A blank line, a repeated name and a name in other letter case give both runs something to
    // report; de_unused.bsp is on disk but not in the list, which is what --unused is about.
    writeBytes(cycleFile(), "de_dust2\nde_missing\nDE_AZTEC\n\nde_dust2\n");
    writeBytes(mapsFolder() + "/de_dust2.bsp", "");
    writeBytes(mapsFolder() + "/de_aztec.bsp", "");
    writeBytes(mapsFolder() + "/de_unused.bsp", "");

    const ProgramOutcome local = check(prompter_, options(), {"--unused", folder_});
    // Through the alias the client folder's config gives the server.
    const std::string where = address();
    const ProgramOutcome remote = check(prompter_, options(), {"--unused", where});
    EXPECT_EQ(remote.exitCode, local.exitCode);
    // The remote run prints the sftp address where the local run prints the folder path, so
    // swapping the address back must leave identical output.
    EXPECT_EQ(replaced(remote.out, where, folder_), local.out);
    EXPECT_EQ(remote.err, "");
}

// The map files are read over the connection a range at a time, and the files they name are
// found with their letter case, beside the game folder too.
TEST_F(SftpTest, CheckCommandReadsTheMapFilesAsALocalCopyWould) {
    writeBytes(cycleFile(), "de_dust2\nde_cut\n");
    MapDescription dust;
    // The entities name one wad by a backslash path and one that is absent, a model in lower case
    // whose file on disk is Tree.mdl, and a sprite that has no file.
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
    // The wad lies in a valve folder beside the game folder, outside it.
    std::filesystem::create_directories(folder_ + "/../valve");
    writeBytes(folder_ + "/../valve/halflife.wad", wadBytes());

    const ProgramOutcome local = check(prompter_, options(), {folder_});
    const std::string where = address();
    const ProgramOutcome remote = check(prompter_, options(), {where});
    EXPECT_EQ(remote.exitCode, local.exitCode);
    // The parent folders are swapped rather than the game folders, because the output can name
    // files beside the game folder, such as the valve wad.
    EXPECT_EQ(replaced(remote.out, where.substr(0, where.rfind('/')),
                       folder_.substr(0, folder_.rfind('/'))),
              local.out);
    // These show that the local run found the model under its on-disk case and reported the absent
    // wad, so two equal outputs are not just two empty ones.
    EXPECT_NE(local.out.find("models/Tree.mdl"), std::string::npos) << local.out;
    EXPECT_NE(local.out.find("gone.wad"), std::string::npos) << local.out;
    EXPECT_EQ(remote.err, "");
}

TEST_F(SftpTest, CheckCommandTakesTheHostKeyOptionAndTellsOfIt) {
    ScriptedPrompter prompter;
    const ProgramOutcome help = check(prompter, options(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("\n  --accept-new-host-key     trust a host"), std::string::npos)
        << help.out;

    // Without a known host, the advice names the option; with it, the key is recorded unasked.
    const std::string plain =
        "sftp://root@127.0.0.1:" + std::to_string(sshServer().port()) + folder_;
    // With the server's key forgotten, the plain address meets an unknown host and the run ends
    // with exit code 2.
    sshServer().forgetServer();
    const ProgramOutcome unknown = check(prompter, options(), {plain});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find(sshServer().fingerprint() +
                               ". Host key verification failed. If the fingerprint is the "
                               "server's, run again with --accept-new-host-key to trust it.\n"),
              std::string::npos)
        << unknown.err;

    // Cleared so the last check sees only keys shown from here on: with the option no key is
    // shown, and the third run needs none.
    prompter.hostKeysShown.clear();
    const ProgramOutcome accepted = check(prompter, options(), {"--accept-new-host-key", plain});
    EXPECT_EQ(accepted.err, "");
    EXPECT_NE(accepted.exitCode, 2);
    EXPECT_EQ(check(prompter, options(), {plain}).err, "") << "the key was recorded";
    EXPECT_TRUE(prompter.hostKeysShown.empty());
}

} // namespace
} // namespace rotaplan::testing
