/*
 * Drives the main window TForm1 through its buttons, menu actions, spin arrows, drags and
 * double-clicks, starting each test from the sample folder and cycle that startOnSample sets up.
 * Each test checks the cycle as shown in ListBox2, the maps as shown in ListBox1, and the current
 * entry as held by the session's cycle. The expected rows pin down what each control does, for
 * example Button7 removing the current entry and Button2 writing the cycle file with CRLF line
 * ends. Modal dialogs are answered by callbacks given to ModalWatcher, which click the dialog's
 * cancel or OK button.
 */
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalWatcher.h"
#include "ui/SpinButton.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <filesystem>
#include <functional>

namespace rotaplan::testing {
namespace {

// SetUp calls startOnSample before each test, so f() can dereference form throughout.
class MainWindowCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        startOnSample();
    }

    TForm1& f() { return *form; }

    void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

    // Makes the cycle entry current as a click on it does.
    void makeCurrent(int row) { clickRow(*f().ListBox2, row); }

    QStringList cycleRows() { return shownRows(*f().ListBox2); }
    // Reads the view's selection, -1 when none. The table test also compares it with the session's
    // currentIndex.
    int cycleCurrent() { return selectedRows(*f().ListBox2).value(0, -1); }
    QStringList mapRows() { return shownRows(*f().ListBox1); }
};

// Takes rows by value, so the caller's list, such as kSampleCycle, stays as it was.
QStringList without(QStringList rows, int row) {
    rows.removeAt(row);
    return rows;
}

// One row of the table: the entry made current first, the action, and the rows and current index
// (-1 for none) expected after it.
struct EditCase {
    const char* name;
    int currentBefore;
    std::function<void(TForm1&)> act;
    QStringList rowsAfter;
    int currentAfter;
};

// Each control of the cycle, run on the sample cycle with one entry current.
TEST_F(MainWindowCommandsTest, EveryCycleControlRunsItsOperation) {
    // kSampleCycle holds five entries; the cases below index 0 to 4.
    const QStringList sample = kSampleCycle;
    // The cases rely on a click at y 20 hitting the upper arrow of SpinButton1 and one at y 70
    // hitting the lower.
    auto spin = [](TForm1& f, QPoint at) {
        QTest::mouseClick(f.SpinButton1, Qt::LeftButton, {}, at);
    };
    // Presses on one row and releases on another with no move in between; the window is expected
    // to act on the release alone.
    auto drag = [](TForm1& f, int from, int to) {
        QWidget* rows = f.ListBox2->viewport();
        QTest::mousePress(rows, Qt::LeftButton, {}, rowCentre(*f.ListBox2, from));
        QTest::mouseRelease(rows, Qt::LeftButton, {}, rowCentre(*f.ListBox2, to));
    };
    // A drag moves the pressed entry to the released row and makes it current. For example, 1 to 3
    // gives 0, 2, 3, 1, 4 with row 3 current; a drag on one row only makes that row current.
    const EditCase cases[] = {
        {"Button7 removes the current entry, the first becomes current", 2,
         [](TForm1& f) { QTest::mouseClick(f.Button7, Qt::LeftButton); }, without(sample, 2), 0},
        {"Button9 removes all",
         2,
         [](TForm1& f) { QTest::mouseClick(f.Button9, Qt::LeftButton); },
         {},
         -1},
        {"a double-click removes the entry, its successor becomes current", 3,
         [](TForm1& f) { doubleClick(f.ListBox2->viewport(), rowCentre(*f.ListBox2, 3)); },
         without(sample, 3), 3},
        {"a double-click on the last entry makes the new last one current", 4,
         [](TForm1& f) { doubleClick(f.ListBox2->viewport(), rowCentre(*f.ListBox2, 4)); },
         without(sample, 4), 3},
        {"the upper spin arrow moves the current entry up",
         2,
         [&](TForm1& f) {
             spin(f, {10, 20});
         },
         {sample[0], sample[2], sample[1], sample[3], sample[4]},
         1},
        {"the lower spin arrow moves it down",
         2,
         [&](TForm1& f) {
             spin(f, {10, 70});
         },
         {sample[0], sample[1], sample[3], sample[2], sample[4]},
         3},
        {"a drag moves the pressed entry down to the released row",
         0,
         [&](TForm1& f) { drag(f, 1, 3); },
         {sample[0], sample[2], sample[3], sample[1], sample[4]},
         3},
        {"a drag moves the pressed entry up to the released row",
         0,
         [&](TForm1& f) { drag(f, 4, 0); },
         {sample[4], sample[0], sample[1], sample[2], sample[3]},
         0},
        {"a drag released on its own row moves nothing", 0, [&](TForm1& f) { drag(f, 2, 2); },
         sample, 2},
        {"Button11 reloads the file", 2,
         [](TForm1& f) {
             // Emptying the cycle first makes the reload visible: the rows come back and the first
             // one is current.
             QTest::mouseClick(f.Button9, Qt::LeftButton);
             QTest::mouseClick(f.Button11, Qt::LeftButton);
         },
         sample, 0},
        {"the reload entry reloads the file", 2,
         [](TForm1& f) {
             QTest::mouseClick(f.Button7, Qt::LeftButton);
             f.Loadmapcycletxt1->trigger();
         },
         sample, 0},
    };
    // Each case reloads the file first, so it starts from the sample whatever the previous case
    // left.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        f().Loadmapcycletxt1->trigger();
        makeCurrent(c.currentBefore);
        c.act(f());
        EXPECT_EQ(cycleRows(), c.rowsAfter);
        EXPECT_EQ(cycleCurrent(), c.currentAfter);
        // The view and the session must agree on the current entry.
        EXPECT_EQ(f().session().cycle().currentIndex(), c.currentAfter);
    }
}

TEST_F(MainWindowCommandsTest, DraggingWithTheRightButtonMovesTheEntryToo) {
    QWidget* rows = f().ListBox2->viewport();
    QTest::mousePress(rows, Qt::RightButton, {}, rowCentre(*f().ListBox2, 0));
    QTest::mouseRelease(rows, Qt::RightButton, {}, rowCentre(*f().ListBox2, 2));
    // A right-button drag from 0 to 2 gives 1, 2, 0, 3, 4, the same as a left-button drag.
    EXPECT_EQ(cycleRows(), (QStringList{kSampleCycle[1], kSampleCycle[2], kSampleCycle[0],
                                        kSampleCycle[3], kSampleCycle[4]}));
}

TEST_F(MainWindowCommandsTest, ADragReleasedOutsideTheListMovesNothing) {
    QWidget* rows = f().ListBox2->viewport();
    QTest::mousePress(rows, Qt::LeftButton, {}, rowCentre(*f().ListBox2, 1));
    // Released 30 pixels past the right edge, at row 3's height.
    QTest::mouseRelease(rows, Qt::LeftButton, {},
                        {rows->width() + 30, rowCentre(*f().ListBox2, 3).y()});
    QTest::mousePress(rows, Qt::LeftButton, {}, {5, rows->height() - 3}); // below the last entry
    QTest::mouseRelease(rows, Qt::LeftButton, {}, rowCentre(*f().ListBox2, 3));
    EXPECT_EQ(cycleRows(), kSampleCycle);
}

// Rows 5, 2 and 9 are selected in that click order but are appended in list order 2, 5, 9, and the
// map selection stays.
TEST_F(MainWindowCommandsTest, AddSelectedAppendsTheSelectedMapsInTheirOrder) {
    const QStringList maps = mapRows();
    clickRow(*f().ListBox1, 5);
    clickRow(*f().ListBox1, 2, Qt::ControlModifier);
    clickRow(*f().ListBox1, 9, Qt::ControlModifier);
    click(f().Button4);
    EXPECT_EQ(cycleRows(), kSampleCycle + QStringList({maps[2], maps[5], maps[9]}));
    EXPECT_EQ(selectedRows(*f().ListBox1), (QList<int>{2, 5, 9}));
}

// The double-click replaces the shift range 1 to 6: only row 4 ends up selected and appended.
TEST_F(MainWindowCommandsTest, ADoubleClickOnAMapAppendsThatMapAlone) {
    const QStringList maps = mapRows();
    clickRow(*f().ListBox1, 1);
    clickRow(*f().ListBox1, 6, Qt::ShiftModifier);
    doubleClick(f().ListBox1->viewport(), rowCentre(*f().ListBox1, 4));
    EXPECT_EQ(cycleRows(), kSampleCycle + QStringList({maps[4]}));
    EXPECT_EQ(selectedRows(*f().ListBox1), (QList<int>{4}));
}

TEST_F(MainWindowCommandsTest, AddAllAndAddRandomAppendFromTheMaps) {
    const QStringList maps = mapRows();
    ASSERT_EQ(maps.size(), kSampleMaps.size());
    click(f().Button5);
    EXPECT_EQ(cycleRows(), kSampleCycle + maps);
    // After the cycle is emptied, Button6 appends exactly one map taken from the maps list and
    // leaves nothing current.
    click(f().Button9);
    click(f().Button6);
    ASSERT_EQ(cycleRows().size(), 1);
    EXPECT_TRUE(maps.contains(cycleRows()[0]));
    EXPECT_EQ(cycleCurrent(), -1);
}

TEST_F(MainWindowCommandsTest, ShuffleKeepsTheEntriesAndMakesTheFirstCurrent) {
    makeCurrent(3);
    // Button3 only reorders the entries, so sorted copies must match. ListBox3 must be empty and
    // hidden afterwards.
    click(f().Button3);
    QStringList shuffled = cycleRows();
    EXPECT_EQ(cycleCurrent(), 0);
    QStringList sorted = kSampleCycle;
    shuffled.sort();
    sorted.sort();
    EXPECT_EQ(shuffled, sorted);
    EXPECT_EQ(f().ListBox3->model()->rowCount(), 0);
    EXPECT_FALSE(f().ListBox3->isVisible());
}

TEST_F(MainWindowCommandsTest, SaveWritesTheCycleAndSaveAndExitClosesTheWindowToo) {
    // Row 1 is removed before each save. The file ends every entry with CRLF, the last one too.
    // Button10 also hides the window.
    makeCurrent(1);
    click(f().Button7);
    click(f().Button2);
    EXPECT_EQ(readBytes(cycleFile()), "dust_valley\r\nARENA2\r\nlumber_mill\r\nice_works\r\n");
    EXPECT_TRUE(f().isVisible());
    click(f().Button7);
    click(f().Button10);
    EXPECT_EQ(readBytes(cycleFile()), "ARENA2\r\nlumber_mill\r\nice_works\r\n");
    EXPECT_FALSE(f().isVisible());
}

TEST_F(MainWindowCommandsTest, ExitClosesTheWindowWithoutSaving) {
    const std::string before = readBytes(cycleFile());
    for (const std::function<void()>& exit : std::initializer_list<std::function<void()>>{
             [&] { click(f().Button8); }, [&] { f().Exit1->trigger(); }}) {
        f().show();
        click(f().Button9);
        exit();
        EXPECT_FALSE(f().isVisible());
        EXPECT_EQ(readBytes(cycleFile()), before);
    }
}

TEST_F(MainWindowCommandsTest, RescanShowsTheMapsFolderAsItIsNow) {
    // One map file is added and one removed, so the count stays at kSampleMaps.size() while the
    // names change.
    writeBytes(gameFolder + "/maps/aaa_new.bsp", "");
    std::filesystem::remove_all(gameFolder + "/maps/workshop.bsp");
    // A null action stands for Button1, so both routes share one loop body; each must rescan and
    // select row 0.
    for (QAction* rescan : {static_cast<QAction*>(nullptr), f().Rescanmapsfolder1}) {
        clickRow(*f().ListBox1, 5);
        if (rescan != nullptr)
            rescan->trigger();
        else
            click(f().Button1);
        EXPECT_EQ(mapRows().size(), kSampleMaps.size());
        EXPECT_TRUE(mapRows().contains(QStringLiteral("aaa_new")));
        EXPECT_FALSE(mapRows().contains(QStringLiteral("workshop")));
        EXPECT_EQ(selectedRows(*f().ListBox1), (QList<int>{0}));
    }
}

TEST_F(MainWindowCommandsTest, TheAccessKeysOfTheOpenFileMenuRunReloadAndRescan) {
    // Key clicks reach the menu only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f()));
    auto openFileMenu = [&] {
        QMenuBar* bar = f().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(f().File1->menuAction()).center());
        return QTest::qWaitForWindowExposed(f().File1);
    };
    // The cycle is emptied first so the reload shows. M is expected to act as the access key for
    // reload and A for rescan, and each closes the menu.
    click(f().Button9);
    ASSERT_TRUE(openFileMenu());
    QTest::keyClick(f().File1, Qt::Key_M);
    EXPECT_EQ(cycleRows(), kSampleCycle);
    EXPECT_FALSE(f().File1->isVisible());

    writeBytes(gameFolder + "/maps/aaa_new.bsp", "");
    ASSERT_TRUE(openFileMenu());
    QTest::keyClick(f().File1, Qt::Key_A);
    EXPECT_TRUE(mapRows().contains(QStringLiteral("aaa_new")));
}

TEST_F(MainWindowCommandsTest, ChangePathOpensTheGameFolderDialogModally) {
    QString opened;
    ModalWatcher watcher([&](QWidget* modal) {
        opened = QString::fromLatin1(modal->metaObject()->className());
        EXPECT_TRUE(modal->isModal());
        // Cancel must leave the cycle as it was.
        if (auto* dialog = qobject_cast<TForm2*>(modal))
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    f().Changepath1->trigger();
    EXPECT_EQ(opened, QStringLiteral("TForm2"));
    EXPECT_EQ(cycleRows(), kSampleCycle);
}

TEST_F(MainWindowCommandsTest, AboutOpensTheAboutBoxModally) {
    QString opened;
    ModalWatcher watcher([&](QWidget* modal) {
        opened = QString::fromLatin1(modal->metaObject()->className());
        if (auto* box = qobject_cast<TAboutBox*>(modal))
            QTest::mouseClick(box->OKButton, Qt::LeftButton);
    });
    QMenuBar* bar = f().menuBar();
    // About1 is clicked straight on the menu bar, with no menu opened first.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f().About1).center());
    EXPECT_EQ(opened, QStringLiteral("TAboutBox"));
    EXPECT_EQ(cycleRows(), kSampleCycle);
    EXPECT_TRUE(f().isVisible());
}

} // namespace
} // namespace rotaplan::testing
