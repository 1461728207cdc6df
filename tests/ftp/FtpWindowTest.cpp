/*
 * Drives the main window against pyftpdlib with TLS, on the folder the fixture prepared. The
 * window gets a background opener that wraps the network opener built from the fixture's FTP
 * options and the window prompter. chooseFolder gives back the boxes shown, whose texts are
 * checked together with the loaded cycle.
 */
#include "tests/ftp/FtpTestFixture.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/ui/ChooseFolder.h"
#include "ui/BackgroundFolders.h"
#include "ui/DialogPrompter.h"
#include "ui/Unit1.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace rotaplan::testing {
namespace {

// The main window on a folder of pyftpdlib, driven as a user drives it.
class FtpWindowTest : public FtpLoginTest {
protected:
    // Call this only after the test's files are in place. The settings file lives in the test's
    // own temporary folder.
    void openWindow() {
        form = std::make_unique<TForm1>(
            settings.file("settings.ini"),
            std::make_unique<ui::BackgroundFolderOpener>(
                remote::networkFolderOpener(ui::windowPrompter(), {.sftp = {}, .ftp = options()})));
        form->show();
    }

    TempDir settings;
    std::unique_ptr<TForm1> form;
};

TEST_F(FtpWindowTest, AnUntrustedCertificateIsShownThenTrustedRememberedAndTheRotationSaved) {
    // With no known certificates, the server's certificate is untrusted.
    writeBytes(knownCertificates(), "");
    writeBytes(mapsFolder() + "/de_alpha.bsp", "x");
    openWindow();

    // Refusing trust shows two boxes and loads no cycle.
    Shown shown = chooseFolder(*form, address("ftps"), {.trust = false});
    ASSERT_EQ(shown.boxes.size(), 2u);
    EXPECT_TRUE(shown.boxes[0].startsWith(QStringLiteral("Непроверенный сертификат|")))
        << shown.boxes[0].toStdString();
    EXPECT_TRUE(shown.boxes[0].contains(QString::fromStdString(testCertificate().fingerprint)));
    EXPECT_TRUE(form->session().cycle().entries().empty());

    // Trusting shows one box, loads the cycle and writes the fingerprint to the known
    // certificates.
    shown = chooseFolder(*form, address("ftps"), {.trust = true});
    ASSERT_EQ(shown.boxes.size(), 1u);
    EXPECT_EQ(form->session().cycle().entries(), (Lines{"de_dust2", "de_aztec"}));
    EXPECT_TRUE(readBytes(knownCertificates()).find(testCertificate().fingerprint) !=
                std::string::npos);

    QTest::mouseClick(form->Button5, Qt::LeftButton); // add all
    QTest::mouseClick(form->Button2, Qt::LeftButton); // save
    // The save ends every line with CRLF, including the one that was LF in the file, and appends
    // the added map.
    EXPECT_EQ(readBytes(cycleFile()), "de_dust2\r\nde_aztec\r\nde_alpha\r\n");
}

TEST_F(FtpWindowTest, PlainFtpAsksForThePasswordAndWarnsThatNothingIsEncrypted) {
    // The fixture prepared only the TLS server, so this test builds its folder on the plain server
    // by hand, reusing serverPath_.
    if (!pyftpdlibPlain().refusal().empty())
        GTEST_SKIP() << pyftpdlibPlain().refusal();
    const std::string where =
        "ftp://alice@127.0.0.1:" + std::to_string(pyftpdlibPlain().port()) + serverPath_;
    std::filesystem::create_directories(pyftpdlibPlain().servedFolder() + serverPath_ + "/maps");
    writeBytes(pyftpdlibPlain().servedFolder() + serverPath_ + "/mapcycle.txt", "de_plain\n");
    // An empty netrc forces the password prompt, which comes after the warning box.
    writeBytes(netrc(), "");
    openWindow();

    const Shown shown =
        chooseFolder(*form, where, {.trust = false, .password = QString::fromLatin1(kFtpPassword)});
    ASSERT_EQ(shown.boxes.size(), 2u);
    EXPECT_TRUE(shown.boxes[0].startsWith(QStringLiteral("Warning|")));
    EXPECT_TRUE(shown.boxes[0].contains(QStringLiteral("unencrypted")));
    EXPECT_TRUE(shown.boxes[1].startsWith(QStringLiteral("Вход на сервер|Password for alice@")))
        << shown.boxes[1].toStdString();
    EXPECT_EQ(form->session().cycle().entries(), (Lines{"de_plain"}));
}

} // namespace
} // namespace rotaplan::testing
