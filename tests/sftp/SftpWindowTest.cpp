/*
 * Runs the Qt main window on a folder of the suite's SSH server and drives it by clicking its
 * buttons, checking after each step what the window's session and the server's file hold. The
 * folder is opened through ui::BackgroundFolderOpener wrapped around the network opener, with
 * prompts going through ui::windowPrompter, so chooseFolder or a ModalWatcher catches the boxes
 * the window shows. The tests cover a typed address that is loaded, edited, saved and reloaded; an
 * unknown host key that is shown and used only once trusted; and a stalled server whose rescan
 * fails while the event loop keeps running.
 */
#include "core/settings/Settings.h"
#include "tests/sftp/SftpTestFixture.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/TcpProxy.h"
#include "tests/ui/ChooseFolder.h"
#include "tests/ui/ModalWatcher.h"
#include "ui/BackgroundFolders.h"
#include "ui/DialogPrompter.h"
#include "ui/Unit1.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace rotaplan::testing {
namespace {

// The main window on a folder of the suite's server, driven as a user drives it.
class SftpWindowTest : public SftpTest {
protected:
    void SetUp() override {
        SftpTest::SetUp();
        // A skipped base SetUp leaves folder_ empty, and the files below would then land under
        // "/maps".
        if (IsSkipped())
            return;
        // Only the two .bsp names are expected in the map list, so the text file shows that files
        // which are not maps are left out.
        for (const char* name : {"de_alpha.bsp", "de_beta.bsp", "readme.txt"})
            writeBytes(mapsFolder() + "/" + name, "x");
    }

    // The settings file is in the test's own TempDir, so the remembered folder is kept apart from
    // the user's settings.
    void openWindow(SftpOptions with) {
        form = std::make_unique<TForm1>(settings.file("settings.ini"),
                                        std::make_unique<ui::BackgroundFolderOpener>(
                                            networkFolderOpener(ui::windowPrompter(), with)));
        form->show();
    }

    TempDir settings;
    std::unique_ptr<TForm1> form;
};

TEST_F(SftpWindowTest, ATypedAddressIsLoadedEditedAndSavedOnTheServer) {
    openWindow(options());
    const Shown shown = chooseFolder(*form, address());
    // gtest evaluates the streamed text only on failure, that is when boxes is not empty, so
    // front() has an element.
    EXPECT_TRUE(shown.boxes.empty()) << shown.boxes.front().toStdString();
    EXPECT_EQ(form->session().maps().entries(), (Lines{"de_alpha", "de_beta"}));
    EXPECT_EQ(form->session().cycle().entries(), (Lines{"de_dust2", "de_aztec"}));
    EXPECT_EQ(readRememberedFolder(settings.file("settings.ini")), address());

    QTest::mouseClick(form->Button9, Qt::LeftButton); // remove all
    QTest::mouseClick(form->Button5, Qt::LeftButton); // add all
    QTest::mouseClick(form->Button2, Qt::LeftButton); // save
    // Each line is saved ending in CRLF, although the file that was loaded had one CRLF and one LF
    // ending.
    EXPECT_EQ(readBytes(cycleFile()), "de_alpha\r\nde_beta\r\n");

    // The file is changed behind the window's back, so the reload must read the server again.
    writeBytes(cycleFile(), "de_nuke\n");
    QTest::mouseClick(form->Button11, Qt::LeftButton); // reload
    EXPECT_EQ(form->session().cycle().entries(), (Lines{"de_nuke"}));
}

TEST_F(SftpWindowTest, AnUnknownServerIsShownAndUsedOnlyWhenTrusted) {
    // With known_hosts emptied the host key is unknown, and this first choice answers the trust
    // question with no.
    sshServer().forgetServer();
    openWindow(options());
    Shown shown = chooseFolder(*form, address(), {.trust = false});
    ASSERT_EQ(shown.boxes.size(), 2u);
    EXPECT_TRUE(shown.boxes[0].startsWith(QStringLiteral("Неизвестный сервер|")))
        << shown.boxes[0].toStdString();
    EXPECT_TRUE(shown.boxes[0].contains(QStringLiteral("SHA256:")));
    // Refused: the command's failure says why, and nothing was loaded.
    EXPECT_TRUE(shown.boxes[1].contains(QStringLiteral("Host key verification failed")))
        << shown.boxes[1].toStdString();
    EXPECT_TRUE(form->session().cycle().entries().empty());

    // Trusted this time, the only box is the question, and the cycle loads.
    shown = chooseFolder(*form, address(), {.trust = true});
    ASSERT_EQ(shown.boxes.size(), 1u);
    EXPECT_EQ(form->session().cycle().entries(), (Lines{"de_dust2", "de_aztec"}));
}

TEST_F(SftpWindowTest, AStalledServerEndsInAnErrorWhileTheWindowKeepsRunning) {
    TcpProxy proxy(sshServer().port());
    SftpOptions with = options();
    with.stallLimit = std::chrono::milliseconds(1500);
    openWindow(with);
    const std::string where = "sftp://root@127.0.0.1:" + std::to_string(proxy.port()) + folder_;
    // known_hosts names the server's own port, and the proxy listens on another one, so the key is
    // unknown at this address and has to be trusted.
    chooseFolder(*form, where, {.trust = true});
    ASSERT_EQ(form->session().maps().count(), 2);

    proxy.stall();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    std::vector<QString> seen;
    int progressBoxes = 0;
    // Every modal opened during the rescan comes here; message boxes are recorded and closed with
    // OK so that the click can return.
    ModalWatcher watcher([&](QWidget* modal) {
        if (qobject_cast<QProgressDialog*>(modal) != nullptr)
            ++progressBoxes;
        else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.push_back(box->text());
            watcher.closeBox(modal, CloseBy::OkButton);
        }
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton); // rescan
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].contains(QStringLiteral("The server did not answer for 1.5 s")))
        << seen[0].toStdString();
    EXPECT_EQ(progressBoxes, 1);
    // At least ten 50 ms ticks during the rescan show that the event loop kept running while the
    // stall was waited out.
    EXPECT_GE(ticks, 10);
    // A failed rescan leaves the list as it was.
    EXPECT_EQ(form->session().maps().count(), 2);
}

} // namespace
} // namespace rotaplan::testing
