/*
 * Checks the message boxes the main window raises and what it does after each: the refusal to save
 * an empty list, the errors for a missing 'mapcycle.txt' or 'maps' folder, for an unset path and
 * for a failing platform call, and the confirmation before writing over another program's changes.
 * SetUp starts the window on the sample folder for every test. A ModalWatcher, given a CloseBy way
 * or a callback, deals with the modal boxes a click opens, so the click returns and the test reads
 * the title, icon and text it recorded. The last test checks platformErrorText's closing
 * punctuation on its own.
 */
#include "core/rotation/CycleFile.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalWatcher.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace rotaplan::testing {
namespace {

// Expected texts are compared exactly, so any change of wording in the window must be repeated in
// these constants.
const QString kEmptyListToSave = QStringLiteral("Due to errors, You cannot save an empty list...");
const QString kCycleFileNotFound =
    QStringLiteral("File 'mapcycle.txt' not found! Please go to 'File -> Change path' and specify "
                   "the path to Your 'cstrike' folder.");
const QString kMapsFolderNotFound =
    QStringLiteral("Folder 'maps' not found! Please go to 'File -> Change path' and specify the "
                   "path to Your 'cstrike' folder.");

class MainWindowMessagesTest : public MainWindowTest {
protected:
    // The base SetUp must run first: it makes gameFolder and settingsPath, which startOnSample
    // then uses to write the settings and build the window.
    void SetUp() override {
        MainWindowTest::SetUp();
        startOnSample();
    }

    // A real mouse click on the control's centre, so the command runs through the same path as a
    // user's click.
    void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
};

TEST_F(MainWindowMessagesTest, TheInformationBoxClosesByEachOfItsWays) {
    // Button9 empties the cycle list first, so each save below has an empty list to refuse.
    click(form->Button9);
    const std::string before = readBytes(cycleFile());
    for (CloseBy way :
         {CloseBy::OkButton, CloseBy::Enter, CloseBy::Escape, CloseBy::TitleBarClose}) {
        SCOPED_TRACE(static_cast<int>(way));
        ModalWatcher watcher(way);
        click(form->Button2);
        ASSERT_EQ(watcher.boxes().size(), 1u);
        EXPECT_EQ(watcher.boxes()[0].title, QStringLiteral("Information"));
        EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::Information);
        EXPECT_EQ(watcher.boxes()[0].text, kEmptyListToSave);
        // No modal box may be left open once a way has closed it, or the next pass would start on
        // top of it.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(readBytes(cycleFile()), before);
    }
    // Save and exit refuses alike, and the window stays.
    ModalWatcher watcher;
    click(form->Button10);
    ASSERT_EQ(watcher.boxes().size(), 1u);
    EXPECT_EQ(watcher.boxes()[0].text, kEmptyListToSave);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowMessagesTest, TheCommandsReportAMissingFileOrFolderInTheErrorBox) {
    struct Case {
        const char* name;
        std::function<void(TForm1&)> run;
        QString text;
    };
    const Case cases[] = {
        {"Button11", [](TForm1& f) { QTest::mouseClick(f.Button11, Qt::LeftButton); },
         kCycleFileNotFound},
        {"Loadmapcycletxt1", [](TForm1& f) { f.Loadmapcycletxt1->trigger(); }, kCycleFileNotFound},
        {"Button1", [](TForm1& f) { QTest::mouseClick(f.Button1, Qt::LeftButton); },
         kMapsFolderNotFound},
        {"Rescanmapsfolder1", [](TForm1& f) { f.Rescanmapsfolder1->trigger(); },
         kMapsFolderNotFound},
    };
    // Both are removed once before the loop, so every case meets a missing file or folder, and the
    // lists the window already shows must survive each failed reload or rescan.
    std::filesystem::remove(cycleFile());
    std::filesystem::remove_all(gameFolder + "/maps");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalWatcher watcher(CloseBy::Enter);
        c.run(*form);
        ASSERT_EQ(watcher.boxes().size(), 1u);
        EXPECT_EQ(watcher.boxes()[0].title, QStringLiteral("Error"));
        EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(watcher.boxes()[0].text, c.text);
        // Both lists stay as they were.
        EXPECT_EQ(shownRows(*form->ListBox2), kSampleCycle);
        EXPECT_EQ(form->ListBox1->model()->rowCount(), kSampleMaps.size());
    }
}

// A reload after the settings file was deleted empties the path and keeps the lists: a save then
// has no folder to write to.
TEST_F(MainWindowMessagesTest, SavingWithoutAPathSaysSoAndTheWindowStays) {
    // With the settings file gone, the reload has no remembered folder, so it reports the missing
    // cycle file and leaves the path empty.
    std::filesystem::remove(settingsPath);
    {
        ModalWatcher watcher;
        click(form->Button11);
        ASSERT_EQ(watcher.boxes().size(), 1u);
        EXPECT_EQ(watcher.boxes()[0].text, kCycleFileNotFound);
    }
    ASSERT_EQ(GamePath(), "");
    const std::string before = readBytes(cycleFile());
    // Save and Save and exit both refuse with the same error and leave the window open.
    for (QPushButton* save : {form->Button2, form->Button10}) {
        ModalWatcher watcher;
        click(save);
        ASSERT_EQ(watcher.boxes().size(), 1u);
        EXPECT_EQ(watcher.boxes()[0].title, QStringLiteral("Error"));
        EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(watcher.boxes()[0].text,
                  QStringLiteral("Path is not set! Please go to 'File -> Change path' and specify "
                                 "the path to Your 'cstrike' folder."));
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_EQ(readBytes(cycleFile()), before);
    EXPECT_EQ(shownRows(*form->ListBox2), kSampleCycle);
}

TEST_F(MainWindowMessagesTest, APlatformFailureEndsTheHandlerInItsBoxAndTheWindowGoesOn) {
    std::filesystem::remove(cycleFile());
    // A FIFO takes the place of 'mapcycle.txt', so creating the file fails in the platform call
    // and the window shows that failure's own text.
    ASSERT_EQ(::mkfifo(cycleFile().c_str(), 0644), 0);
    {
        ModalWatcher watcher(CloseBy::Escape);
        click(form->Button10);
        ASSERT_EQ(watcher.boxes().size(), 1u);
        EXPECT_EQ(watcher.boxes()[0].title, QStringLiteral("Rotaplan v 1.0"));
        EXPECT_EQ(watcher.boxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(watcher.boxes()[0].text,
                  QStringLiteral("Cannot create file \"%1\". Invalid argument.")
                      .arg(QString::fromStdString(cycleFile())));
    }
    // Save and exit ended at the failed write: the window stays and answers.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(shownRows(*form->ListBox2), kSampleCycle);
    // Remove all still working shows that the window goes on handling commands after the failed
    // handler.
    click(form->Button9);
    EXPECT_TRUE(shownRows(*form->ListBox2).isEmpty());
}

// Another program saved mapcycle.txt after the window loaded it: saving asks in a modal box,
// and only a Yes writes over it.
TEST_F(MainWindowMessagesTest, SavingOverAnotherProgramsChangesAsksFirst) {
    const std::string theirs = "theirs\r\n";
    // The file now differs from what the window loaded, so each save below meets another program's
    // change.
    writeBytes(cycleFile(), theirs);
    struct Answer {
        const char* name;
        QPushButton* control;
        QMessageBox::StandardButton button; // NoButton: Esc
        bool written;
    };
    // Order matters: the first three answers leave the file as theirs, so each following save
    // still has to ask; only the last Yes writes the file and closes the window.
    const Answer answers[] = {
        {"save, No", form->Button2, QMessageBox::No, false},
        {"save, Esc", form->Button2, QMessageBox::NoButton, false},
        {"save and exit, No", form->Button10, QMessageBox::No, false},
        {"save and exit, Yes", form->Button10, QMessageBox::Yes, true},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        std::vector<SeenBox> seen;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failing ASSERT here leaves only the callback; the seen.size() check after the
            // click then fails the test.
            ASSERT_NE(box, nullptr);
            seen.push_back({box->windowTitle(), box->text(), box->icon()});
            if (answer.button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(box->button(answer.button), Qt::LeftButton);
        });
        click(answer.control);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, QStringLiteral("Confirm"));
        EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
        EXPECT_EQ(seen[0].text,
                  QStringLiteral("The file '%1' was changed by another program after it was "
                                 "loaded. Overwrite it with this list? No keeps the other "
                                 "program's version: reload 'mapcycle.txt' to see it.")
                      .arg(QString::fromStdString(cycleFile())));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Written exactly when the file no longer holds their text; the window hides only after
        // Save and exit answered Yes.
        EXPECT_EQ(readBytes(cycleFile()) != theirs, answer.written);
        EXPECT_EQ(form->isVisible(), !answer.written);
    }
    // The final file is the window's own cycle entries joined as the save writes them.
    EXPECT_EQ(readBytes(cycleFile()), joinCycleText(form->session().cycle().entries()));
}

TEST_F(MainWindowMessagesTest, KeepingTheirChangesThenReloadingShowsThem) {
    writeBytes(cycleFile(), "theirs\r\n");
    {
        ModalWatcher watcher([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        click(form->Button2);
    }
    // The reload takes their version as loaded, so the next save finds no outside change and
    // raises no box.
    click(form->Button11);
    EXPECT_EQ(shownRows(*form->ListBox2), QStringList{QStringLiteral("theirs")});
    ModalWatcher none;
    click(form->Button2);
    EXPECT_TRUE(none.boxes().empty());
    EXPECT_EQ(readBytes(cycleFile()), "theirs\r\n");
}

TEST(PlatformErrorText, AddsAFullStopAfterALetterOrDigitOnly) {
    // The expected results show a full stop added after letters, digits, a Cyrillic letter and
    // '/', and none after ')', '!', '.', '-' or an empty string.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Unable to write to /x/settings.ini"),
         QStringLiteral("Unable to write to /x/settings.ini.")},
        {QStringLiteral("List index out of bounds (5)"),
         QStringLiteral("List index out of bounds (5)")},
        {QStringLiteral("Error 42"), QStringLiteral("Error 42.")},
        {QStringLiteral("Done."), QStringLiteral("Done.")},
        {QStringLiteral("Stop!"), QStringLiteral("Stop!")},
        {QStringLiteral("dash-"), QStringLiteral("dash-")}, // "-" comes before "."
        {QStringLiteral("slash/"), QStringLiteral("slash/.")},
        {QStringLiteral("карта"), QStringLiteral("карта.")},
        {QString(), QString()},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ui::platformErrorText(message), shown) << message.toStdString();
}

} // namespace
} // namespace rotaplan::testing
