#include "fs/InterruptedSave.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalWatcher.h"
#include "ui/Unit2.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace rotaplan::testing {
namespace {

// What the start-up did with the game folder dialog.
struct DialogSeen {
    int showings = 0;
    bool overVisibleMainWindow = false;
};

// Answers the game folder dialog by typing the folder and pressing "Ок", or with "Отмена" when
// there is none.
std::function<void(QWidget*)> answerDialog(DialogSeen& seen, std::string folder = {}) {
    return [&seen, folder](QWidget* modal) {
        auto* dialog = qobject_cast<TForm2*>(modal);
        if (dialog == nullptr)
            return;
        ++seen.showings;
        seen.overVisibleMainWindow = Form1 != nullptr && Form1->isVisible();
        if (folder.empty()) {
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            return;
        }
        dialog->Edit1->setText(QString::fromStdString(folder));
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    };
}

class MainWindowStartupTest : public MainWindowTest {
protected:
    int rowsOf(const QAbstractItemView& view) { return view.model()->rowCount(); }
};

TEST_F(MainWindowStartupTest, APassingFolderFillsBothListsWithoutAQuestion) {
    DialogSeen seen;
    ModalWatcher watcher(answerDialog(seen));
    startOnSample();
    EXPECT_EQ(seen.showings, 0);
    EXPECT_EQ(GamePath(), gameFolder);
    EXPECT_EQ(shownRows(*form->ListBox2), kSampleCycle);
    EXPECT_EQ(selectedRows(*form->ListBox2), (QList<int>{0}));
    EXPECT_EQ(rowsOf(*form->ListBox1), kSampleMaps.size());
    EXPECT_EQ(selectedRows(*form->ListBox1), (QList<int>{0}));
    EXPECT_TRUE(form->isVisible());
}

// The first start: the dialog opens over the shown, empty window; a typed folder fills both
// lists and is remembered for the next start.
TEST_F(MainWindowStartupTest, WithoutSettingsTheGameFolderDialogAsksForTheFolder) {
    DialogSeen seen;
    ModalWatcher watcher(answerDialog(seen, gameFolder));
    startWindow();
    EXPECT_EQ(seen.showings, 1);
    EXPECT_TRUE(seen.overVisibleMainWindow);
    EXPECT_EQ(GamePath(), gameFolder);
    EXPECT_EQ(shownRows(*form->ListBox2), kSampleCycle);
    EXPECT_EQ(rowsOf(*form->ListBox1), kSampleMaps.size());
    EXPECT_NE(readBytes(settingsPath).find("path=" + gameFolder), std::string::npos);
}

TEST_F(MainWindowStartupTest, WhenTheFolderIsNeededAndNoneIsGivenTheListsStayEmpty) {
    struct Case {
        const char* name;
        std::function<void(const std::string& game, const std::string& settings)> arrange;
        std::function<std::string(const std::string& game)> gamePathAfter;
    };
    auto remember = [](const std::string& settings, const std::string& folder) {
        writeBytes(settings, "[SETTINGS]\r\npath=" + folder + "\r\n");
    };
    const Case cases[] = {
        {"no settings file", [](auto&, auto&) {}, [](auto&) { return std::string(); }},
        {"a settings file without the path",
         [](auto&, const std::string& settings) { writeBytes(settings, "[SETTINGS]\r\n"); },
         [](auto&) { return std::string(); }},
        {"a folder with a trailing separator",
         [&](const std::string& game, const std::string& settings) {
             remember(settings, game + "/");
         },
         [](const std::string& game) { return game + "/"; }},
        {"a folder without its maps folder",
         [&](const std::string& game, const std::string& settings) {
             std::filesystem::remove_all(game + "/maps");
             remember(settings, game);
         },
         [](const std::string& game) { return game; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        const std::string game = caseDir.copyExampleGameFolder();
        const std::string settings = caseDir.file("settings.ini");
        c.arrange(game, settings);
        DialogSeen seen;
        ModalWatcher watcher(answerDialog(seen));
        TForm1 window(settings);
        window.FormCreate();
        EXPECT_EQ(seen.showings, 1);
        EXPECT_EQ(GamePath(), c.gamePathAfter(game));
        EXPECT_EQ(rowsOf(*window.ListBox1), 0);
        EXPECT_EQ(rowsOf(*window.ListBox2), 0);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(MainWindowStartupTest, ASettingsFileThatCannotBeReadIsShownNamingItAndTheListsStayEmpty) {
    TempDir caseDir;
    const std::string settings = caseDir.file("settings.ini");
    ASSERT_EQ(::mkdir(settings.c_str(), 0755), 0);
    DialogSeen seen;
    ModalWatcher dialogWatcher(answerDialog(seen));
    ModalWatcher boxWatcher;
    TForm1 window(settings);
    window.FormCreate();
    ASSERT_EQ(boxWatcher.boxes().size(), 1u);
    const SeenBox& box = boxWatcher.boxes()[0];
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text, QStringLiteral("Cannot read settings file '%1': Is a directory.")
                            .arg(QString::fromStdString(settings)));
    EXPECT_EQ(seen.showings, 0);
    EXPECT_EQ(rowsOf(*window.ListBox1), 0);
    EXPECT_EQ(rowsOf(*window.ListBox2), 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowStartupTest, APlatformFailureInTheLoadIsShownAndTheWindowStillComesUp) {
    std::filesystem::remove(cycleFile());
    ASSERT_EQ(::mkfifo(cycleFile().c_str(), 0644), 0);
    DialogSeen seen;
    ModalWatcher dialogWatcher(answerDialog(seen));
    ModalWatcher boxWatcher;
    startOnSample();
    ASSERT_EQ(boxWatcher.boxes().size(), 1u);
    const SeenBox& box = boxWatcher.boxes()[0];
    EXPECT_EQ(box.title, QStringLiteral("Rotaplan v 1.0"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text, QStringLiteral("Cannot open file \"%1\". Invalid argument.")
                            .arg(QString::fromStdString(cycleFile())));
    EXPECT_EQ(seen.showings, 0);
    EXPECT_EQ(GamePath(), gameFolder);
    EXPECT_EQ(rowsOf(*form->ListBox1), 0); // the scan comes after the load
    EXPECT_EQ(rowsOf(*form->ListBox2), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowStartupTest, AnInterruptedSaveIsOfferedBackInAModalBox) {
    const std::string oldText = "dust_valley\r\nharbor_run\r\n";
    const std::string newText = "ice_works\r\n";
    writeBytes(cycleFile(), oldText);
    ASSERT_TRUE(fs::keepInterruptedSave(cycleFile(), oldText, newText));
    writeBytes(cycleFile(), newText + oldText.substr(newText.size()));
    std::vector<SeenBox> seen;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen.push_back({box->windowTitle(), box->text(), box->icon()});
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    startOnSample();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("Confirm"));
    EXPECT_EQ(seen[0].text, QStringLiteral("A save of '%1' was interrupted part-way: the file is "
                                           "part new, part old. Put back its content from "
                                           "before that save?")
                                .arg(QString::fromStdString(cycleFile())));
    EXPECT_EQ(shownRows(*form->ListBox2),
              (QStringList{QStringLiteral("dust_valley"), QStringLiteral("harbor_run")}));
    EXPECT_EQ(readBytes(cycleFile()), oldText);
}

} // namespace
} // namespace rotaplan::testing
