/*
 * Opens game folders over SFTP through the fixture's server and checks how the connection decides
 * which host to trust and how it logs in. Host keys are checked against the client folder's
 * known_hosts. An unknown key is shown to the scripted prompter and recorded only when it is
 * accepted, by the prompter or by acceptNewHostKey. A changed key, a revoked key or a host left to
 * a certificate authority is refused without asking, and the file stays as it was. Logins are
 * tried with a passphrase-protected key, a key held only by an agent, and a password, each
 * answered through the same prompter, whose recorded prompts, accounts and refusals the tests
 * compare.
 */
#include "tests/sftp/SftpTestFixture.h"
#include "tests/sftp/SshAgent.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

namespace rotaplan::testing {
namespace {

// True when part occurs anywhere in text; messages carry more than the part that is checked.
bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// known_hosts' line for another key of the same type under the server's name.
std::string otherServerKey() {
    // Same host field as the server's own line but a different ed25519 key, so the name matches
    // while the key does not.
    return "[127.0.0.1]:" + std::to_string(sshServer().port()) +
           " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl\n";
}

TEST_F(SftpTest, UnknownHostIsRefusedWithItsFingerprintUnlessAccepted) {
    const std::string knownHosts = sshServer().sshDirectory() + "/known_hosts";
    sshServer().forgetServer();
    SftpOptions with = options();
    with.unknownHostAdvice = "Run again with --accept-new-host-key.";
    // Before the prompter is told to accept, the unknown key is shown once and refused; the
    // message ends with the advice taken from the options, and nothing is written to known_hosts.
    const std::string refused = thrownMessage([&] { open(address(), with); });
    EXPECT_TRUE(holds(refused, "the authenticity of host '[127.0.0.1]:" +
                                   std::to_string(sshServer().port()) + "' can't be established"))
        << refused;
    EXPECT_TRUE(holds(refused, "ED25519 key fingerprint is " + sshServer().fingerprint() + "."))
        << refused;
    EXPECT_TRUE(refused.ends_with("Run again with --accept-new-host-key.")) << refused;
    ASSERT_EQ(prompter_.hostKeysShown.size(), 1u);
    EXPECT_EQ(prompter_.hostKeysShown[0].fingerprint, sshServer().fingerprint());
    EXPECT_EQ(readBytes(knownHosts), "");

    // Accepted by the user, or by the option: recorded, and known the next time.
    prompter_.acceptHost = true;
    // The prompter's yes records an ed25519 line in known_hosts; then, with the key forgotten
    // again and the prompter saying no, acceptNewHostKey alone lets the connection in.
    EXPECT_TRUE(open(address(), with)->hasCycleFile());
    EXPECT_TRUE(holds(readBytes(knownHosts), "ssh-ed25519"));
    sshServer().forgetServer();
    prompter_.acceptHost = false;
    with.acceptNewHostKey = true;
    EXPECT_TRUE(open(address(), with)->hasCycleFile());
    // A third open with plain options shows no key, which proves the option recorded it.
    prompter_.hostKeysShown.clear();
    EXPECT_TRUE(open(address(), options())->hasCycleFile());
    EXPECT_TRUE(prompter_.hostKeysShown.empty());
}

TEST_F(SftpTest, ChangedHostKeyIsRefusedEvenWhenNewKeysAreAccepted) {
    const std::string knownHosts = sshServer().sshDirectory() + "/known_hosts";
    // known_hosts holds only the other key under the server's name, so the key the server shows
    // counts as changed.
    const std::string other = otherServerKey();
    writeBytes(knownHosts, other);
    SftpOptions with = options();
    with.acceptNewHostKey = true;
    prompter_.acceptHost = true;
    // Neither the option nor a willing prompter helps: the refusal names the server's real
    // fingerprint, the prompter is never asked, and the file keeps the other key.
    const std::string refused = thrownMessage([&] { open(address(), with); });
    EXPECT_TRUE(holds(refused, "REMOTE HOST IDENTIFICATION HAS CHANGED")) << refused;
    EXPECT_TRUE(holds(refused, sshServer().fingerprint())) << refused;
    EXPECT_TRUE(prompter_.hostKeysShown.empty());
    EXPECT_EQ(readBytes(knownHosts), other);
}

// known_hosts' lines with a marker, which libssh leaves out, as OpenSSH reads them: a revoked key
// is refused, known or not, and a host a certificate authority vouches for is refused rather
// than taken for a new one. Neither is ever offered, whatever the options say.
TEST_F(SftpTest, RevokedKeysAndCertificateAuthoritiesInKnownHostsAreHeeded) {
    const std::string knownHosts = sshServer().sshDirectory() + "/known_hosts";
    const std::string known = sshServer().knownHostsLine() + "\n";
    // Cutting at the first space drops the host field and leaves the key type and key with their
    // newline, so each row can put its own marker and host in front.
    const std::string serverKey = known.substr(known.find(' ') + 1);
    const std::string host = "[127.0.0.1]:" + std::to_string(sshServer().port());
    // Named in known_hosts only: nothing connects to it.
    const std::string otherHost = "[::1]:" + std::to_string(sshServer().port());
    // The same cut, made on the other key's line.
    const std::string otherKey = otherServerKey().substr(otherServerKey().find(' ') + 1);
    // Each row is a whole known_hosts and the refusal it must cause, with null meaning the
    // connection is let in; in the last row otherKey's own newline separates the
    // certificate-authority line from the known line.
    const struct {
        const char* name;
        std::string knownHosts;
        const char* refusal; // nothing: let in
    } rows[] = {
        {"revoked", "@revoked " + host + " " + serverKey, "REVOKED HOST KEY DETECTED"},
        {"revoked, and known", known + "@revoked " + host + " " + serverKey,
         "REVOKED HOST KEY DETECTED"},
        {"revoked for every host", "@revoked * " + serverKey, "REVOKED HOST KEY DETECTED"},
        {"another key revoked", known + "@revoked " + host + " " + otherKey, nullptr},
        {"another host's key revoked", known + "@revoked " + otherHost + " " + serverKey, nullptr},
        {"a certificate authority", "@cert-authority " + host + " " + otherKey,
         "known_hosts vouches for its keys with a certificate authority (@cert-authority), and "
         "host certificates are not checked here"},
        {"a certificate authority, and the key known",
         "@cert-authority " + host + " " + otherKey + known, nullptr},
    };
    SftpOptions accepting = options();
    accepting.acceptNewHostKey = true;
    prompter_.acceptHost = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes(knownHosts, row.knownHosts);
        prompter_.hostKeysShown.clear();
        // Every row is tried without and with acceptNewHostKey while the prompter already accepts,
        // so no refusal here can be talked round.
        for (const SftpOptions& with : {options(), accepting}) {
            if (row.refusal == nullptr) {
                EXPECT_TRUE(open(address(), with)->hasCycleFile());
                continue;
            }
            const std::string refused = thrownMessage([&] { open(address(), with); });
            EXPECT_TRUE(holds(refused, row.refusal)) << refused;
            EXPECT_TRUE(holds(refused, sshServer().fingerprint())) << refused;
        }
        // Whether refused or let in, no row shows a key to the prompter or changes known_hosts.
        EXPECT_TRUE(prompter_.hostKeysShown.empty());
        EXPECT_EQ(readBytes(knownHosts), row.knownHosts);
    }
}

// libssh would call every host known; the key is checked all the same, and the refusal says so.
TEST_F(SftpTest, StrictHostKeyCheckingNoInTheConfigDoesNotSkipTheCheck) {
    TempDir client;
    const SftpOptions with = keylessOptions(client);
    // The fresh client folder gets a key with no passphrase, so the login itself needs no prompt.
    sshServer().addClientKey(with.sshDirectory, "id_ed25519", "");
    const std::string config = with.sshDirectory + "/config";
    const std::string knownHosts = with.sshDirectory + "/known_hosts";
    // The setting is appended to the config the client folder already has.
    writeBytes(config, readBytes(config) + "  StrictHostKeyChecking no\n");
    // asked is the number of host keys the prompter must see: the unknown key is still shown once
    // and refused, while the changed one is never shown.
    const struct {
        const char* name;
        std::string knownHosts;
        const char* refusal;
        std::size_t asked;
    } rows[] = {
        {"unknown", "", "can't be established", 1},
        {"changed", otherServerKey(), "REMOTE HOST IDENTIFICATION HAS CHANGED", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes(knownHosts, row.knownHosts);
        prompter_.hostKeysShown.clear();
        const std::string refused = thrownMessage([&] { open(address(), with); });
        EXPECT_TRUE(holds(refused, row.refusal)) << refused;
        // Each refusal also says that the config's setting was not followed.
        EXPECT_TRUE(holds(refused, "\"StrictHostKeyChecking no\" in the OpenSSH configuration is "
                                   "not followed"))
            << refused;
        EXPECT_EQ(prompter_.hostKeysShown.size(), row.asked);
        EXPECT_EQ(readBytes(knownHosts), row.knownHosts);
    }
    // Known, it is let in without a word.
    writeBytes(knownHosts, sshServer().knownHostsLine() + "\n");
    EXPECT_TRUE(open(address(), with)->hasCycleFile());
}

TEST_F(SftpTest, KeyWithPassphraseIsOpenedWithTheAnswerGiven) {
    TempDir client;
    const SftpOptions with = keylessOptions(client);
    // The key is made with a passphrase and the prompter holds that one answer, so the open
    // succeeds only if the key is unlocked with it.
    sshServer().addClientKey(with.sshDirectory, "id_ed25519", "open sesame");
    prompter_.answers = {"open sesame"};
    EXPECT_TRUE(open(address(), with)->hasCycleFile());
    ASSERT_EQ(prompter_.prompts.size(), 1u);
    // Only part of the word is matched, so a prompt that starts it in either letter case passes.
    EXPECT_TRUE(holds(prompter_.prompts[0], "assphrase")) << prompter_.prompts[0];
}

TEST_F(SftpTest, KeyHeldByTheAgentLogsInWithoutAsking) {
    TempDir client;
    const SftpOptions with = keylessOptions(client);
    TempDir elsewhere;
    // The key is made in a folder the client never reads, so only the agent can offer it.
    sshServer().addClientKey(elsewhere.str(), "id_agent", "");
    {
        // The agent lives only for this block; once it is gone the same options have no key to
        // offer, and with no answers queued the denial ends with "No one to ask."
        const SshAgent agent;
        if (!agent.refusal().empty())
            GTEST_SKIP() << "no ssh-agent for the test: " << agent.refusal();
        agent.add(elsewhere.file("id_agent"));
        EXPECT_TRUE(open(address(), with)->hasCycleFile());
        EXPECT_TRUE(prompter_.prompts.empty());
    }
    // The same client without the agent has nothing to offer.
    EXPECT_EQ(thrownMessage([&] { open(address(), with); }),
              address() + ": Permission denied (publickey,password). No one to ask.");
}

TEST_F(SftpTest, PasswordIsAskedForAndAWrongOneIsDeniedAsOpenSshSaysIt) {
    const std::optional<std::string> user = passwordUser();
    if (!user)
        GTEST_SKIP() << "cannot make a user with a password (useradd, chpasswd)";
    TempDir client;
    const SftpOptions with = keylessOptions(client);
    const std::string where = address(*user + "@testserver");

    prompter_.answers = {kTestPassword};
    EXPECT_TRUE(open(where, with)->hasCycleFile());
    EXPECT_EQ(prompter_.prompts, std::vector<std::string>{*user + "@127.0.0.1's password: "});
    // The window remembers a password under this name, and forgets it when it is refused.
    const std::string account =
        "sftp://" + *user + "@127.0.0.1:" + std::to_string(sshServer().port());
    EXPECT_EQ(prompter_.accounts, std::vector<std::string>{account});
    EXPECT_TRUE(prompter_.refused.empty());

    prompter_.prompts.clear();
    // Three wrong answers give three prompts and three refusals of the same account before the
    // denial, which lacks "No one to ask" because answers were there.
    prompter_.answers = {"wrong", "wrong again", "still wrong"};
    EXPECT_EQ(thrownMessage([&] { open(where, with); }),
              where + ": Permission denied (publickey,password).");
    EXPECT_EQ(prompter_.prompts.size(), 3u);
    EXPECT_EQ(prompter_.refused, std::vector<std::string>(3, account));

    // No one to ask: said so.
    prompter_.answers.clear();
    EXPECT_EQ(thrownMessage([&] { open(where, with); }),
              where + ": Permission denied (publickey,password). No one to ask.");
}

TEST_F(SftpTest, FolderWhereNothingCanBeCreatedIsWrittenInPlace) {
    // This user may write mapcycle.txt but create nothing in its folder, so the save has to
    // overwrite the file in place; the folder listing then shows no temporary or backup left.
    const std::optional<std::string> user = userWhoCanOnlyWriteTheFile();
    if (!user)
        GTEST_SKIP() << "cannot make a user with a password (useradd, chpasswd)";
    TempDir client;
    const SftpOptions with = keylessOptions(client);
    prompter_.answers = {kTestPassword};
    const std::unique_ptr<GameFolder> folder = open(address(*user + "@testserver"), with);
    const LoadedCycleFile loaded = folder->readCycleFile();
    folder->replaceCycleFile([](const PutPiece& put) { return put("de_inferno\n"); },
                             &loaded.stamp);
    EXPECT_EQ(readBytes(cycleFile()), "de_inferno\n");
    EXPECT_EQ(folderNames(folder_), (std::vector<std::string>{"mapcycle.txt", "maps"}));
}

} // namespace
} // namespace rotaplan::testing
