#include "CommandResult.h"
#include "MainWindowFixture.h"
#include "MessageBoxes.h"
#include "ModalWatcher.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace rotaplan::testing {
namespace {

const QString kEmptyListToSave = QString::fromUtf8(rotaplan::kEmptyListToSave);
const QString kCycleFileNotFound = QString::fromUtf8(rotaplan::kCycleFileNotFound);
const QString kMapsFolderNotFound = QString::fromUtf8(rotaplan::kMapsFolderNotFound);

class MainWindowMessagesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        startOnSample();
    }

    void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
};

TEST_F(MainWindowMessagesTest, TheInformationBoxClosesByEachOfItsWays) {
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

TEST_F(MainWindowMessagesTest, APlatformFailureEndsTheHandlerInItsBoxAndTheWindowGoesOn) {
    std::filesystem::remove(cycleFile());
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
    click(form->Button9);
    EXPECT_TRUE(shownRows(*form->ListBox2).isEmpty());
}

TEST(PlatformErrorText, AddsAFullStopAfterALetterOrDigitOnly) {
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
