/*
 * Drives the main window's start-up through different settings file and game folder states,
 * answering each modal that opens through ModalWatcher callbacks and then checking the lists,
 * GamePath() and the settings file. answerDialog builds the callback that counts showings of the
 * TForm2 folder dialog into a DialogSeen and answers it, leaving every other modal alone. Most
 * cases build their own TForm1 on a settings path inside a fresh TempDir and call FormCreate
 * themselves to run the start-up after construction. Message boxes are collected by a second
 * watcher and read back through boxes().
 */
#include "fs/InterruptedSave.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalWatcher.h"
#include "ui/Unit2.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan::testing {
namespace {

// What the start-up did with the game folder dialog.
struct DialogSeen {
    // Counts every opening of the dialog, so a test expecting one question can tell one showing
    // from two.
    int showings = 0;
    // Overwritten at each showing: whether the global Form1 existed and was visible at that
    // moment.
    bool overVisibleMainWindow = false;
};

// Answers the game folder dialog by typing the folder and pressing "Ок", or with "Отмена" when
// there is none.
std::function<void(QWidget*)> answerDialog(DialogSeen& seen, std::string folder = {}) {
    // The folder is captured by value, but seen by reference, so the DialogSeen must outlive the
    // watcher that holds this callback.
    return [&seen, folder](QWidget* modal) {
        auto* dialog = qobject_cast<TForm2*>(modal);
        // A modal that is not the folder dialog is neither counted nor answered here.
        if (dialog == nullptr)
            return;
        ++seen.showings;
        // Form1 is the global main window pointer, which may still be null while the dialog is up.
        seen.overVisibleMainWindow = Form1 != nullptr && Form1->isVisible();
        // The default empty folder means the dialog is cancelled.
        if (folder.empty()) {
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            return;
        }
        // The text is set before the click so that "Ок" reads the typed folder.
        dialog->Edit1->setText(QString::fromStdString(folder));
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    };
}

class MainWindowStartupTest : public MainWindowTest {
protected:
    // Counts model rows, whatever is selected.
    int rowsOf(const QAbstractItemView& view) { return view.model()->rowCount(); }
};

TEST_F(MainWindowStartupTest, APassingFolderFillsBothListsWithoutAQuestion) {
    DialogSeen seen;
    ModalWatcher watcher(answerDialog(seen));
    startOnSample();
    // Zero showings means the remembered folder was taken without opening the dialog at all.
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
    // The folder must be written to the settings file under the "path=" key for the next start.
    EXPECT_NE(readBytes(settingsPath).find("path=" + gameFolder), std::string::npos);
}

TEST_F(MainWindowStartupTest, WhenTheFolderIsNeededAndNoneIsGivenTheListsStayEmpty) {
    struct Case {
        const char* name;
        std::function<void(const std::string& game, const std::string& settings)> arrange;
        std::function<std::string(const std::string& game)> gamePathAfter;
    };
    // Writes a one-key INI file with CRLF line ends, as the window would read it.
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
             // The stored path keeps its trailing "/", and gamePathAfter expects GamePath() to
             // report it unchanged even though the lists stay empty.
             remember(settings, game + "/");
         },
         [](const std::string& game) { return game + "/"; }},
        {"a folder without its maps folder",
         [&](const std::string& game, const std::string& settings) {
             // Without the maps folder the remembered folder no longer passes, so the dialog has
             // to open.
             std::filesystem::remove_all(game + "/maps");
             remember(settings, game);
         },
         [](const std::string& game) { return game; }},
    };
    // Each case runs in its own TempDir and window, so no file or state from an earlier case
    // reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        const std::string game = caseDir.copyExampleGameFolder();
        const std::string settings = caseDir.file("settings.ini");
        c.arrange(game, settings);
        DialogSeen seen;
        // No folder is given, so the dialog is cancelled.
        ModalWatcher watcher(answerDialog(seen));
        TForm1 window(settings);
        window.FormCreate();
        EXPECT_EQ(seen.showings, 1);
        // After the cancel, the first two cases have no path at all and the other two keep the one
        // read from settings.
        EXPECT_EQ(GamePath(), c.gamePathAfter(game));
        EXPECT_EQ(rowsOf(*window.ListBox1), 0);
        EXPECT_EQ(rowsOf(*window.ListBox2), 0);
        // A cancelled dialog still leaves the main window shown.
        EXPECT_TRUE(window.isVisible());
    }
}

// After the box that names the settings file, the window asks for the folder as on a first
// run; closing the dialog leaves it empty.
TEST_F(MainWindowStartupTest, ASettingsFileThatCannotBeReadIsShownNamingItThenAFolderIsAskedFor) {
    TempDir caseDir;
    const std::string settings = caseDir.file("settings.ini");
    // A directory at the settings path makes the read fail; the box text below quotes that reason.
    ASSERT_EQ(::mkdir(settings.c_str(), 0755), 0);
    DialogSeen seen;
    ModalWatcher dialogWatcher(answerDialog(seen));
    ModalWatcher boxWatcher;
    TForm1 window(settings);
    window.FormCreate();
    // Exactly one box: the read error. Cancelling the dialog afterwards adds none.
    ASSERT_EQ(boxWatcher.boxes().size(), 1u);
    const SeenBox& box = boxWatcher.boxes()[0];
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text, QStringLiteral("Cannot read settings file '%1': Is a directory.")
                            .arg(QString::fromStdString(settings)));
    EXPECT_EQ(seen.showings, 1);
    EXPECT_TRUE(seen.overVisibleMainWindow);
    EXPECT_EQ(rowsOf(*window.ListBox1), 0);
    EXPECT_EQ(rowsOf(*window.ListBox2), 0);
    EXPECT_TRUE(window.isVisible());
}

// The folder chosen after an unreadable settings file fills the lists and serves the run, said
// once in a warning; the settings file is left as it was.
TEST_F(MainWindowStartupTest, AFolderChosenAfterUnreadableSettingsServesTheRunUnremembered) {
    struct Case {
        const char* name;
        // Returns whether the unreadable settings path could be made, so a failed setup stops the
        // case.
        std::function<bool(const std::string& settings)> arrange;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& s) { return ::mkdir(s.c_str(), 0755) == 0; }},
        {"a FIFO", [](const std::string& s) { return ::mkfifo(s.c_str(), 0644) == 0; }},
        {"no read permission",
         [](const std::string& s) {
             // The file holds a readable path, but mode 0200 leaves the owner only write
             // permission.
             writeBytes(s, "[SETTINGS]\r\npath=/elsewhere\r\n");
             return ::chmod(s.c_str(), 0200) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The skip matches on the case's name, so renaming that case would stop it being skipped
        // when run as root.
        if (std::string(c.name) == "no read permission" && ::geteuid() == 0) {
            std::cout << "skipped " << c.name << ": root reads every file\n";
            continue;
        }
        TempDir caseDir;
        const std::string game = caseDir.copyExampleGameFolder();
        const std::string settings = caseDir.file("settings.ini");
        ASSERT_TRUE(c.arrange(settings));
        // Inode, mode and size are compared after the run: the file must be neither replaced,
        // re-permissioned nor written to.
        struct stat before {};
        ASSERT_EQ(::stat(settings.c_str(), &before), 0);
        DialogSeen seen;
        ModalWatcher dialogWatcher(answerDialog(seen, game));
        ModalWatcher boxWatcher;
        TForm1 window(settings);
        window.FormCreate();
        EXPECT_EQ(seen.showings, 1);
        // First the read error, then the warning that the chosen folder will not be remembered.
        ASSERT_EQ(boxWatcher.boxes().size(), 2u);
        const QString shownPath = QString::fromStdString(settings);
        EXPECT_EQ(boxWatcher.boxes()[0].icon, QMessageBox::Critical);
        // Only the start is compared because the reason after it differs for a folder, a FIFO and
        // a denied read.
        EXPECT_TRUE(boxWatcher.boxes()[0].text.startsWith(
            QStringLiteral("Cannot read settings file '%1': ").arg(shownPath)));
        EXPECT_EQ(boxWatcher.boxes()[1].icon, QMessageBox::Warning);
        EXPECT_EQ(boxWatcher.boxes()[1].text,
                  QStringLiteral("The settings file '%1' cannot be read, so the chosen folder is "
                                 "used only until the program ends: it will not be remembered "
                                 "for the next start.")
                      .arg(shownPath));
        EXPECT_EQ(GamePath(), game);
        EXPECT_EQ(shownRows(*window.ListBox2), kSampleCycle);
        EXPECT_EQ(rowsOf(*window.ListBox1), kSampleMaps.size());

        // Reload and rescan go on with the chosen folder, and nothing more is said.
        window.Button11Click();
        window.Button1Click();
        // Still two boxes: neither the reload nor the rescan repeats the warning.
        EXPECT_EQ(boxWatcher.boxes().size(), 2u);
        EXPECT_EQ(shownRows(*window.ListBox2), kSampleCycle);
        struct stat after {};
        ASSERT_EQ(::stat(settings.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

TEST_F(MainWindowStartupTest, APlatformFailureInTheLoadIsShownAndTheWindowStillComesUp) {
    std::filesystem::remove(cycleFile());
    // A FIFO replaces the cycle file, so loading it fails with the message checked below.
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
    // Zero rows in ListBox2 shows the load failed; ListBox1 is empty too because its scan never
    // ran.
    EXPECT_EQ(rowsOf(*form->ListBox1), 0); // the scan comes after the load
    EXPECT_EQ(rowsOf(*form->ListBox2), 0);
    EXPECT_TRUE(form->isVisible());
    // No modal is left open once the box is dismissed.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowStartupTest, AnInterruptedSaveIsOfferedBackInAModalBox) {
    const std::string oldText = "dust_valley\r\nharbor_run\r\n";
    const std::string newText = "ice_works\r\n";
    writeBytes(cycleFile(), oldText);
    // Must succeed before the file is torn, or nothing would be offered back.
    ASSERT_TRUE(fs::keepInterruptedSave(cycleFile(), oldText, newText));
    // Leaves the torn state: newText is 11 bytes, so the file becomes "ice_works\r\n" followed by
    // oldText from byte 11, "\r\nharbor_run\r\n".
    writeBytes(cycleFile(), newText + oldText.substr(newText.size()));
    std::vector<SeenBox> seen;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Any modal here must be a message box; the ASSERT returns from this callback only, not
        // from the test.
        ASSERT_NE(box, nullptr);
        seen.push_back({box->windowTitle(), box->text(), box->icon()});
        // Answering Yes is what makes the list show the two old rows and the file hold oldText
        // again.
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
