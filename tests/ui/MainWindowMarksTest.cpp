#include "core/folders/LocalGameFolder.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalWatcher.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QToolTip>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace rotaplan::testing {
namespace {

using ui::ListBox;

enum class Mark { None, Warning, Error };

const char* markName(Mark mark) {
    switch (mark) {
    case Mark::None:
        return "none";
    case Mark::Warning:
        return "warning";
    case Mark::Error:
        return "error";
    }
    return "?";
}

// The mark painted at the right end of a row, told by its colour.
Mark markOf(ListBox& list, int row) {
    const QImage image = list.viewport()->grab().toImage();
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    const QColor colour = image.pixelColor(rect.right() - 6, rect.center().y());
    if (colour.red() > 180 && colour.green() < 80)
        return Mark::Error;
    if (colour.red() > 180 && colour.green() > 120 && colour.blue() < 80)
        return Mark::Warning;
    return Mark::None;
}

// Each row's mark, by its text.
std::map<std::string, std::string> marksOf(ListBox& list) {
    std::map<std::string, std::string> marks;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        marks[list.model()->index(row, 0).data().toString().toStdString()] =
            markName(markOf(list, row));
    return marks;
}

// The tooltip the row shows when the pointer rests on it; empty for none.
QString tooltipOf(ListBox& list, int row) {
    // The tip before fades out first.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    const QPoint point = list.visualRect(list.model()->index(row, 0)).center();
    QHelpEvent help(QEvent::ToolTip, point, list.viewport()->mapToGlobal(point));
    QApplication::sendEvent(list.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

int rowOf(ListBox& list, const QString& text) {
    return static_cast<int>(shownRows(list).indexOf(text));
}

class MainWindowMarksTest : public MainWindowTest {
protected:
    // Waits for the check that the command before started.
    void waitForCheck(QSignalSpy& checked, int count = 1) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked.count() >= count; }, 20000));
    }

    std::string file(const char* relative) const { return gameFolder + "/" + relative; }

    std::string arenaLine() const {
        return file("mapcycle.txt") +
               ":3: warning: 'ARENA2' names maps/ARENA2.BSP, whose extension is in other letter "
               "case: the server finds it, but players can't download it from a web mirror, "
               "where letter case counts";
    }
    std::string iceLines() const {
        return file("maps/ice_works.bsp") +
               ": error: WAD 'ice_works.wad' (worldspawn's wad, for the textures it holds) is in "
               "none of the folders the server searches: the server stops (\"couldn't open "
               "ice_works.wad\")\n" +
               file("mapcycle.txt") + ":5: note: 'ice_works' is in the rotation here";
    }
};

// The sample folder's broken map and the lines that name its faulty files are marked, errors
// apart from warnings, with the check's own words as their tooltips; sound entries stay bare.
TEST_F(MainWindowMarksTest, TheSampleFolderIsMarkedWhereTheCheckFindsFaults) {
    rememberFolder(gameFolder);
    form = std::make_unique<TForm1>(settingsPath);
    QSignalSpy checked(&form->check(), &ui::BackgroundCheck::checked);
    form->FormCreate();
    waitForCheck(checked);

    EXPECT_EQ(marksOf(*form->ListBox2),
              (std::map<std::string, std::string>{{"dust_valley", "none"},
                                                  {"harbor_run", "none"},
                                                  {"ARENA2", "warning"},
                                                  {"lumber_mill", "none"},
                                                  {"ice_works", "error"}}));
    std::map<std::string, std::string> maps;
    for (const std::string& map : kSampleMapNames)
        maps[map] = "none";
    maps["ARENA2"] = "warning";
    maps["ice_works"] = "error";
    maps["workshop"] = "error"; // a folder, named like a map
    EXPECT_EQ(marksOf(*form->ListBox1), maps);

    EXPECT_EQ(tooltipOf(*form->ListBox2, 2), QString::fromStdString(arenaLine()));
    EXPECT_EQ(tooltipOf(*form->ListBox2, 4), QString::fromStdString(iceLines()));
    EXPECT_EQ(tooltipOf(*form->ListBox2, 0), QString());
    EXPECT_EQ(tooltipOf(*form->ListBox1, rowOf(*form->ListBox1, QStringLiteral("ice_works"))),
              QString::fromStdString(iceLines()));
}

// A folder the check finds nothing wrong with is painted exactly as without a check.
TEST_F(MainWindowMarksTest, AHealthyFolderLooksAsItDidBeforeTheCheck) {
    writeBytes(cycleFile(), "dust_valley\r\nharbor_run\r\n");
    for (const char* map : {"maps/ARENA2.BSP", "maps/ice_works.bsp", "maps/workshop.bsp"})
        std::filesystem::remove_all(file(map));
    rememberFolder(gameFolder);
    form = std::make_unique<TForm1>(settingsPath);
    QSignalSpy checked(&form->check(), &ui::BackgroundCheck::checked);
    form->FormCreate();
    const QImage maps = form->ListBox1->grab().toImage();
    const QImage cycle = form->ListBox2->grab().toImage();
    waitForCheck(checked);
    ASSERT_NE(form->check().last(), nullptr);
    EXPECT_EQ(form->ListBox1->grab().toImage(), maps);
    EXPECT_EQ(form->ListBox2->grab().toImage(), cycle);
}

// A mark belongs to the entry's text: it moves with the entry, and an entry added with a marked
// text is marked at once.
TEST_F(MainWindowMarksTest, MarksFollowTheEntriesTheUserMovesAndAdds) {
    rememberFolder(gameFolder);
    form = std::make_unique<TForm1>(settingsPath);
    QSignalSpy checked(&form->check(), &ui::BackgroundCheck::checked);
    form->FormCreate();
    waitForCheck(checked);

    clickRow(*form->ListBox2, 2); // ARENA2
    form->SpinButton1UpClick();
    ASSERT_EQ(rowOf(*form->ListBox2, QStringLiteral("ARENA2")), 1);
    EXPECT_EQ(markOf(*form->ListBox2, 1), Mark::Warning);
    EXPECT_EQ(markOf(*form->ListBox2, 2), Mark::None);

    QTest::mouseClick(form->Button9, Qt::LeftButton); // remove all
    clickRow(*form->ListBox1, rowOf(*form->ListBox1, QStringLiteral("ice_works")));
    QTest::mouseClick(form->Button4, Qt::LeftButton); // add
    EXPECT_EQ(shownRows(*form->ListBox2), QStringList{QStringLiteral("ice_works")});
    EXPECT_EQ(markOf(*form->ListBox2, 0), Mark::Error);
}

// Lets the test hold the check of one folder at its first read, on the check's thread only.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        reached_ = true;
        opened_.wait(lock, [&] { return open_; });
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    bool reached() {
        const std::lock_guard lock(mutex_);
        return reached_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool reached_ = false;
    bool open_ = false;
};

class GatedOpener : public GameFolderOpener {
public:
    GatedOpener(std::string held, Gate& gate) : held_(std::move(held)), gate_(gate) {}

    std::unique_ptr<GameFolder> open(const std::string& address) const override {
        class Folder : public LocalGameFolder {
        public:
            Folder(const std::string& address, Gate* gate)
                : LocalGameFolder(address), gate_(gate) {}
            // Held as a read under way holds the file: against a save of this program too.
            LoadedCycleFile readCycleFile() override {
                if (gate_ != nullptr && QThread::currentThread() != qApp->thread()) {
                    const FileHeldOpen reading(cycleFileName(), HeldFor::Reading);
                    gate_->wait();
                }
                return LocalGameFolder::readCycleFile();
            }

        private:
            Gate* gate_;
        };
        return std::make_unique<Folder>(address, address == held_ ? &gate_ : nullptr);
    }

private:
    std::string held_;
    Gate& gate_;
};

// Opens the gate a moment after it is made, while the window waits for the check it holds.
class OpenLater {
public:
    explicit OpenLater(Gate& gate)
        : thread_([&gate] {
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              gate.open();
          }) {}
    ~OpenLater() { thread_.join(); }
    OpenLater(const OpenLater&) = delete;
    OpenLater& operator=(const OpenLater&) = delete;

private:
    std::thread thread_;
};

// A check still running when the folder changes is never shown: the check of the new folder
// supersedes it, and a folder that is gone calls it off. The command waits for the check's read
// under way to end.
TEST_F(MainWindowMarksTest, ACheckOverTakenByAFolderChangeIsNeverShown) {
    struct Case {
        const char* name;
        // Changes the folder while the first check is held; true when another check follows.
        std::function<bool(TForm1& window, const std::string& other)> change;
    };
    const Case cases[] = {
        {"another folder chosen",
         [](TForm1& window, const std::string& other) {
             ModalWatcher watcher([&](QWidget* modal) {
                 auto* dialog = qobject_cast<TForm2*>(modal);
                 if (dialog == nullptr)
                     return;
                 dialog->Edit1->setText(QString::fromStdString(other));
                 QTest::mouseClick(dialog->Button1, Qt::LeftButton);
             });
             window.Changepath1Click();
             return true;
         }},
        {"the remembered folder gone",
         [this](TForm1& window, const std::string&) {
             rememberFolder("");
             ModalWatcher boxes;
             window.Button11Click();
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir otherDir;
        const std::string other = otherDir.copyExampleGameFolder();
        writeBytes(other + "/mapcycle.txt", "dust_valley\r\n");
        Gate gate;
        rememberFolder(gameFolder);
        TForm1 window(settingsPath, std::make_unique<GatedOpener>(gameFolder, gate));
        QSignalSpy checked(&window.check(), &ui::BackgroundCheck::checked);
        window.FormCreate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }, 20000));

        bool checksAgain = false;
        {
            const OpenLater later(gate);
            checksAgain = c.change(window, other);
        }
        if (checksAgain)
            waitForCheck(checked);
        QTest::qWait(200);
        ASSERT_EQ(checked.count(), 1);
        if (checksAgain) {
            ASSERT_NE(window.check().last(), nullptr);
            EXPECT_EQ(window.check().last()->report.cycleText, "dust_valley\r\n");
        } else {
            EXPECT_EQ(window.check().last(), nullptr);
        }
        for (int row = 0; row < window.ListBox2->model()->rowCount(); ++row)
            EXPECT_EQ(markOf(*window.ListBox2, row), Mark::None);
    }
}

// A save while the check reads the rotation waits for that read rather than failing on the
// check's hold of the file.
TEST_F(MainWindowMarksTest, ASaveDuringTheChecksReadSavesTheList) {
    Gate gate;
    rememberFolder(gameFolder);
    TForm1 window(settingsPath, std::make_unique<GatedOpener>(gameFolder, gate));
    window.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached(); }, 20000));
    window.Button9Click(); // remove all
    window.Button5Click(); // add all
    ModalWatcher boxes;
    {
        const OpenLater later(gate);
        QTest::mouseClick(window.Button2, Qt::LeftButton);
    }
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text.toStdString();
    EXPECT_EQ(readBytes(cycleFile()).substr(0, 9), ".secret_b");
}

} // namespace
} // namespace rotaplan::testing
