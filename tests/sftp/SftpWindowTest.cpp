#include "BackgroundFolders.h"
#include "CoreTestHelpers.h"
#include "DialogPrompter.h"
#include "ListBox.h"
#include "ModalWatcher.h"
#include "Settings.h"
#include "SftpTestFixture.h"
#include "TcpProxy.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QLineEdit>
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
        if (IsSkipped())
            return;
        for (const char* name : {"de_alpha.bsp", "de_beta.bsp", "readme.txt"})
            writeBytes(mapsFolder() + "/" + name, "x");
    }

    void openWindow(SftpOptions with) {
        form = std::make_unique<TForm1>(settings.file("settings.ini"),
                                        std::make_unique<ui::BackgroundFolderOpener>(
                                            networkFolderOpener(ui::windowPrompter(), with)));
        form->show();
    }

    // Types the address into the folder dialog and presses "Ок". Progress boxes run their
    // course; the answer to a trust box is `trust`; other boxes are recorded and closed with OK.
    void choose(const std::string& where, bool trust = false) {
        ModalWatcher watcher([&](QWidget* modal) {
            if (modal == Form2) {
                QTimer::singleShot(0, [where] {
                    Form2->Edit1->setText(QString::fromStdString(where));
                    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
                    if (Form2->isVisible())
                        QTest::mouseClick(Form2->CancelBtn, Qt::LeftButton);
                });
            } else if (qobject_cast<QProgressDialog*>(modal) != nullptr) {
                ++progressBoxes;
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen.push_back(box->windowTitle() + QLatin1Char('|') + box->text());
                if (box->windowTitle() == QStringLiteral("Неизвестный сервер")) {
                    QTest::mouseClick(box->buttons().at(trust ? 0 : 1), Qt::LeftButton);
                    return;
                }
                watcher.closeBox(modal, CloseBy::OkButton);
            }
        });
        form->Changepath1Click();
    }

    TempDir settings;
    std::unique_ptr<TForm1> form;
    std::vector<QString> seen;
    int progressBoxes = 0;
};

TEST_F(SftpWindowTest, ATypedAddressIsLoadedEditedAndSavedOnTheServer) {
    openWindow(options());
    choose(address());
    EXPECT_TRUE(seen.empty()) << seen.front().toStdString();
    EXPECT_EQ(form->session().maps().entries(), (Lines{"de_alpha", "de_beta"}));
    EXPECT_EQ(form->session().cycle().entries(), (Lines{"de_dust2", "de_aztec"}));
    EXPECT_EQ(readRememberedFolder(settings.file("settings.ini")), address());

    QTest::mouseClick(form->Button9, Qt::LeftButton); // remove all
    QTest::mouseClick(form->Button5, Qt::LeftButton); // add all
    QTest::mouseClick(form->Button2, Qt::LeftButton); // save
    EXPECT_EQ(readBytes(cycleFile()), "de_alpha\r\nde_beta\r\n");

    writeBytes(cycleFile(), "de_nuke\n");
    QTest::mouseClick(form->Button11, Qt::LeftButton); // reload
    EXPECT_EQ(form->session().cycle().entries(), (Lines{"de_nuke"}));
}

TEST_F(SftpWindowTest, AnUnknownServerIsShownAndUsedOnlyWhenTrusted) {
    sshServer().forgetServer();
    openWindow(options());
    choose(address(), /*trust=*/false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral("Неизвестный сервер|"))) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains(QStringLiteral("SHA256:")));
    // Refused: the command's failure says why, and nothing was loaded.
    EXPECT_TRUE(seen[1].contains(QStringLiteral("Host key verification failed")))
        << seen[1].toStdString();
    EXPECT_TRUE(form->session().cycle().entries().empty());

    seen.clear();
    choose(address(), /*trust=*/true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(form->session().cycle().entries(), (Lines{"de_dust2", "de_aztec"}));
}

TEST_F(SftpWindowTest, AStalledServerEndsInAnErrorWhileTheWindowKeepsRunning) {
    TcpProxy proxy(sshServer().port());
    SftpOptions with = options();
    with.stallLimit = std::chrono::milliseconds(1500);
    openWindow(with);
    const std::string where = "sftp://root@127.0.0.1:" + std::to_string(proxy.port()) + folder_;
    choose(where, /*trust=*/true);
    ASSERT_EQ(form->session().maps().count(), 2);

    proxy.stall();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    seen.clear();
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
    EXPECT_GE(ticks, 10);
    // A failed rescan leaves the list as it was.
    EXPECT_EQ(form->session().maps().count(), 2);
}

} // namespace
} // namespace rotaplan::testing
