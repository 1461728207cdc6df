/*
 * Drives logins to the local FTP test servers through the fixture's open(), whose prompter_
 * records every prompt, account, refusal and certificate shown, and answers from queued passwords
 * or an accept flag. Each test sets up the netrc, the known-certificates file or the options,
 * opens a folder, and checks the thrown message, the rotation bytes, the notes told() returns and
 * what the prompter recorded. Tests that need the plain pyftpdlib server or vsftpd skip when the
 * fixture reports a refusal. The last tests go through the command-line layer, TerminalPrompter
 * and runCli, to check the wording a user sees.
 */
#include "cli/NetworkFolderAccess.h"
#include "cli/TerminalPrompter.h"
#include "tests/ftp/FtpTestFixture.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/RunCliInProcess.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rotaplan::testing {
namespace {

std::string account(int port) { return "ftp://alice@127.0.0.1:" + std::to_string(port); }

TEST_F(FtpLoginTest, NetrcGivesThePasswordWithoutAsking) {
    // The netrc prepared by the fixture supplies the password by itself here: the read succeeds,
    // the CRLF and LF line ends come back unchanged, and the prompt list stays empty.
    EXPECT_EQ(open()->readCycleFile().bytes, "de_dust2\r\nde_aztec\n");
    EXPECT_EQ(prompter_.prompts, std::vector<std::string>{});
}

// As FTP clients have it: a netrc others can read still gives its password, with a warning; one
// others can write gives none, since whoever writes it chooses what is sent, and where.
TEST_F(FtpLoginTest, ANetrcOthersCanReadIsWarnedOfAndOneTheyCanWriteIsNotUsed) {
    // Each row holds a netrc mode, the note expected after the netrc path (nullptr for none) and
    // whether its password is used. Read bits for group or others (0644, 0640) only warn. A write
    // bit for group (0620 holds 020) or others (0606 holds 002) leaves the file unused.
    const struct {
        unsigned mode;
        const char* note;
        bool used;
    } rows[] = {
        {0600, nullptr, true},
        {0644, " can be read by others, and its passwords with it; make it yours alone (chmod 600)",
         true},
        {0640, " can be read by others, and its passwords with it; make it yours alone (chmod 600)",
         true},
        {0620,
         " is not used: others can write it, and so choose the password sent and the server "
         "it goes to",
         false},
        {0606,
         " is not used: others can write it, and so choose the password sent and the server "
         "it goes to",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        // perms(row.mode) sets the whole mode, so no bit from the previous row carries over.
        std::filesystem::permissions(netrc(), std::filesystem::perms(row.mode));
        // With no answers queued, a row whose netrc is skipped can only fail at the prompt.
        prompter_.prompts.clear();
        prompter_.answers = {};
        // This call takes in the notes left by earlier steps, so the told() below compares only
        // this row's.
        told();
        // thrownMessage gives "<nothing thrown>" when the read succeeds, which a used netrc must
        // produce.
        const std::string refused = thrownMessage([&] { open()->readCycleFile(); });
        EXPECT_EQ(refused, row.used ? "<nothing thrown>"
                                    : address() + ": Login incorrect: no password was given. No "
                                                  "one to ask.");
        // A refused netrc still leads to exactly one prompt, which the empty answer list leaves
        // unanswered.
        EXPECT_EQ(prompter_.prompts.size(), row.used ? 0u : 1u);
        // The note is prefixed by address() and the netrc path; mode 0600 must produce no note at
        // all.
        EXPECT_EQ(told(), row.note == nullptr
                              ? std::vector<std::string>{}
                              : std::vector<std::string>{address() + ": " + netrc() + row.note});
    }
}

TEST_F(FtpLoginTest, APasswordIsAskedForUntilTheServerTakesOne) {
    // An empty netrc gives no password, so each attempt goes to the prompter.
    writeBytes(netrc(), "");
    // The server refuses the first answer and takes the second, so the prompter is asked twice for
    // the same account and told of one refusal.
    prompter_.answers = {"wrong", kFtpPassword};
    EXPECT_EQ(open()->readCycleFile().bytes, "de_dust2\r\nde_aztec\n");
    EXPECT_EQ(prompter_.prompts, (std::vector<std::string>{"Password for alice@127.0.0.1: ",
                                                           "Password for alice@127.0.0.1: "}));
    EXPECT_EQ(prompter_.accounts, std::vector<std::string>(2, account(pyftpdlibTls().port())));
    EXPECT_EQ(prompter_.refused, std::vector<std::string>{account(pyftpdlibTls().port())});
}

TEST_F(FtpLoginTest, WrongPasswordsAreRefusedWithoutShowingThem) {
    writeBytes(netrc(), "");
    prompter_.answers = {"first-wrong", "second-wrong", "third-wrong"};
    // All three wrong answers are used up before the login fails. The message must start with the
    // login failure and contain none of the answers, each of which holds "wrong".
    const std::string refused = thrownMessage([&] { open(); });
    EXPECT_TRUE(refused.starts_with(address() + ": Login incorrect")) << refused;
    EXPECT_EQ(refused.find("wrong"), std::string::npos) << refused;
    EXPECT_EQ(prompter_.refused.size(), 3u);

    // With no answers left, the prompter gives nothing, and the failure says that no password was
    // given.
    prompter_.answers = {};
    const std::string none = thrownMessage([&] { open(); });
    EXPECT_EQ(none, address() + ": Login incorrect: no password was given. No one to ask.");
}

TEST_F(FtpLoginTest, AnUntrustedCertificateIsShownAcceptedAndRemembered) {
    // With the known-certificates file removed, the self-signed test certificate is unknown and
    // acceptCertificate is unset, so the first open fails.
    std::filesystem::remove(knownCertificates());
    const std::string port = std::to_string(pyftpdlibTls().port());
    const std::string refused = thrownMessage([&] { open(); });
    EXPECT_EQ(refused, address() + ": the certificate of 127.0.0.1:" + port +
                           " is not trusted (self-signed certificate). Its " +
                           testCertificate().fingerprint + ", subject CN=localhost.");
    // The refused certificate is shown once, with host:port, fingerprint, and subject and issuer
    // both CN=localhost. A refusal does not create the known-certificates file.
    ASSERT_EQ(prompter_.certificatesShown.size(), 1u);
    const CertificateFacts& shown = prompter_.certificatesShown[0];
    EXPECT_EQ(shown.host, "127.0.0.1:" + port);
    EXPECT_EQ(shown.fingerprint, testCertificate().fingerprint);
    EXPECT_EQ(shown.subject, "CN=localhost");
    EXPECT_EQ(shown.issuer, "CN=localhost");
    EXPECT_FALSE(std::filesystem::exists(knownCertificates()));

    prompter_.acceptCertificate = true;
    EXPECT_EQ(open()->readCycleFile().bytes, "de_dust2\r\nde_aztec\n");
    EXPECT_EQ(readBytes(knownCertificates()),
              "127.0.0.1:" + port + " " + testCertificate().fingerprint + "\n");

    // With acceptance turned off again, the remembered line alone lets the next open through,
    // without showing the certificate.
    prompter_.acceptCertificate = false;
    prompter_.certificatesShown.clear();
    EXPECT_EQ(open()->readCycleFile().bytes, "de_dust2\r\nde_aztec\n");
    EXPECT_TRUE(prompter_.certificatesShown.empty());
}

TEST_F(FtpLoginTest, AChangedCertificateIsRefusedWithAWarningAndNotOffered) {
    const std::string port = std::to_string(pyftpdlibTls().port());
    // A remembered fingerprint that differs from the test certificate's stands for a changed
    // certificate.
    writeBytes(knownCertificates(), "127.0.0.1:" + port + " SHA256:00:11\n");
    prompter_.acceptCertificate = true;
    // Both the prompter and the options would accept a new certificate. A changed one must still
    // be refused without being offered, and the stored line must stay as it was.
    FtpOptions told = options();
    told.acceptNewCertificate = true;
    const std::string refused = thrownMessage([&] { open(address(), told); });
    EXPECT_TRUE(refused.starts_with(address() + ": WARNING: the certificate of 127.0.0.1:" + port +
                                    " has changed since it was accepted (now " +
                                    testCertificate().fingerprint + ")"))
        << refused;
    EXPECT_TRUE(prompter_.certificatesShown.empty());
    EXPECT_EQ(readBytes(knownCertificates()), "127.0.0.1:" + port + " SHA256:00:11\n");
}

TEST_F(FtpLoginTest, ACertificateTheAuthoritiesVouchForIsTakenUnasked) {
    std::filesystem::remove(knownCertificates());
    FtpOptions trusting = options();
    // Naming the test certificate as the authorities file vouches for it, so neither the prompter
    // nor the known-certificates file is involved.
    trusting.authoritiesFile = testCertificate().certificate;
    EXPECT_EQ(open(address(), trusting)->readCycleFile().bytes, "de_dust2\r\nde_aztec\n");
    EXPECT_TRUE(prompter_.certificatesShown.empty());
    EXPECT_FALSE(std::filesystem::exists(knownCertificates()));
}

TEST_F(FtpLoginTest, FtpsRequiresTlsWhichAPlainServerRefuses) {
    EXPECT_EQ(open("ftps" + address().substr(3), options())->readCycleFile().bytes,
              "de_dust2\r\nde_aztec\n");
    if (!pyftpdlibPlain().refusal().empty())
        GTEST_SKIP() << pyftpdlibPlain().refusal();
    // Against the plain server, ftps must fail with an error that names the address and mentions
    // TLS.
    const std::string where =
        "ftps://alice@127.0.0.1:" + std::to_string(pyftpdlibPlain().port()) + serverPath_;
    const std::string refused = thrownMessage([&] { open(where, options()); });
    EXPECT_TRUE(refused.starts_with(where + ": ")) << refused;
    EXPECT_NE(refused.find("TLS"), std::string::npos) << refused;
}

// ftps:// on port 990 speaks TLS from the first byte.
TEST_F(FtpLoginTest, FtpsOnPort990IsImplicitTls) {
    VsftpdServer implicit(VsftpdServer::Tls::ImplicitOn990);
    if (!implicit.refusal().empty())
        GTEST_SKIP() << implicit.refusal();
    // The implicit-TLS server gets its own rotation with distinct bytes, so the read shows which
    // server answered.
    implicit.makeWritableFolder(implicit.servedFolder() + serverPath_);
    writeBytes(implicit.servedFolder() + serverPath_ + "/mapcycle.txt", "de_implicit\n");
    writeBytes(knownCertificates(), "127.0.0.1:990 " + testCertificate().fingerprint + "\n");
    writeBytes(netrc(), "");
    const std::string where = "ftps://127.0.0.1" + serverPath_;
    EXPECT_EQ(open(where, options())->readCycleFile().bytes, "de_implicit\n");
}

TEST_F(FtpLoginTest, PlainFtpSaysPlainlyThatNothingIsEncrypted) {
    if (!pyftpdlibPlain().refusal().empty())
        GTEST_SKIP() << pyftpdlibPlain().refusal();
    const std::string where =
        "ftp://alice@127.0.0.1:" + std::to_string(pyftpdlibPlain().port()) + serverPath_;
    std::filesystem::create_directories(pyftpdlibPlain().servedFolder() + serverPath_);
    writeBytes(pyftpdlibPlain().servedFolder() + serverPath_ + "/mapcycle.txt", "de_plain\n");
    writeBytes(netrc(), "");
    // The single answer is taken at a prompt whose text warns that the password goes unencrypted.
    prompter_.answers = {kFtpPassword};
    const std::unique_ptr<GameFolder> folder = open(where, options());
    EXPECT_EQ(folder->readCycleFile().bytes, "de_plain\n");
    EXPECT_EQ(prompter_.prompts,
              std::vector<std::string>{"Password for alice@127.0.0.1 (sent unencrypted: the "
                                       "server offers no TLS): "});
    // The same warning is told once, as a note after the address.
    EXPECT_EQ(told(),
              std::vector<std::string>{where + ": the server offers no TLS; the password and the "
                                               "files cross the network unencrypted"});

    // With TLS offered, nothing is said.
    prompter_.answers = {kFtpPassword};
    // The default server, the one account() names above, offers TLS, so this open with the same
    // password adds no note.
    open();
    EXPECT_EQ(told(), std::vector<std::string>{});
}

TEST_F(FtpLoginTest, TheTerminalSaysPlainlyThatNothingIsEncrypted) {
    if (!pyftpdlibPlain().refusal().empty())
        GTEST_SKIP() << pyftpdlibPlain().refusal();
    const std::string where =
        "ftp://alice@127.0.0.1:" + std::to_string(pyftpdlibPlain().port()) + serverPath_;
    std::filesystem::create_directories(pyftpdlibPlain().servedFolder() + serverPath_);
    std::ostringstream said;
    // TerminalPrompter writes to the given stream; a note starts with "note: " and ends with a
    // newline.
    cli::TerminalPrompter terminal(said);
    // The opener is built with FTP options only. The expected output shows that nothing but the
    // note is written to the stream.
    remote::networkFolderOpener(terminal, {.sftp = {}, .ftp = options()})->open(where);
    EXPECT_EQ(said.str(), "note: " + where +
                              ": the server offers no TLS; the password and the files cross the "
                              "network unencrypted\n");
}

TEST_F(FtpLoginTest, TheCommandLineRefusesAnUntrustedCertificateUnlessTold) {
    std::filesystem::remove(knownCertificates());
    // Each run gets a fresh NetworkFolderAccess over the same prompter and the fixture's FTP
    // options.
    const auto check = [&](const std::vector<std::string>& arguments) {
        cli::NetworkFolderAccess folders(prompter_, {.sftp = {}, .ftp = options()});
        return runCli(arguments, folders);
    };
    // Without --accept-new-certificate, the command exits with 2, and its error carries the
    // fingerprint, the subject and a hint naming the flag.
    const ProgramOutcome refused = check({"check", address()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find(testCertificate().fingerprint +
                               ", subject CN=localhost. If the fingerprint is the server's, run "
                               "again with --accept-new-certificate to trust it.\n"),
              std::string::npos)
        << refused.err;

    prompter_.certificatesShown.clear();
    // With the flag, the certificate is taken without being shown, err stays empty, and the
    // fingerprint lands in the known-certificates file.
    const ProgramOutcome accepted = check({"check", "--accept-new-certificate", address()});
    EXPECT_EQ(accepted.err, "");
    EXPECT_TRUE(prompter_.certificatesShown.empty());
    EXPECT_NE(readBytes(knownCertificates()).find(testCertificate().fingerprint),
              std::string::npos);

    // The help for check must list the flag, indented by two spaces at the start of a line.
    const ProgramOutcome help = check({"check", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("\n  --accept-new-certificate  trust a TLS certificate"),
              std::string::npos)
        << help.out;
}

} // namespace
} // namespace rotaplan::testing
