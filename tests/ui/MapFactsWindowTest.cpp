#include "ui/MapFactsWindow.h"

#include "core/folders/LocalGameFolder.h"
#include "tests/support/MapInfoFolder.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/MapPlanView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>

#include <filesystem>
#include <stdexcept>

namespace rotaplan::testing {
namespace {

using ui::ListBox;
using ui::MapFactsWindow;
using ui::MapPlanView;

// The main window on a folder whose maps are the facts' test maps: de_other and de_plan in
// "Доступные карты:", de_plan, de_other and DE_PLAN in the rotation.
class MapFactsWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The folder is written under "facts" and its cstrike subfolder is remembered before
        // startWindow, so start-up reads that folder.
        writeMapInfoFolder(dir.path() / "facts");
        factsFolder = dir.file("facts/cstrike");
        rememberFolder(factsFolder);
        startWindow();
        // Shortcuts reach the active window alone.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The tests address rows by index, so this order is checked before any of them run.
        ASSERT_EQ(shownRows(*form->ListBox1),
                  QStringList({QStringLiteral("de_other"), QStringLiteral("de_plan")}));
    }

    // Waits for the facts and the plan of the map asked for.
    MapFactsWindow& waitForFacts() {
        // mapFacts() stays null until a map has been asked for; throwing fails the test instead of
        // dereferencing null.
        MapFactsWindow* window = form->mapFacts();
        if (!window)
            throw std::runtime_error("no facts window");
        // Waits only when something is missing: if both are already there, pictureShown has fired
        // before the spy existed and waiting would time out.
        if (!window->info() || window->planView()->picture().image.isNull()) {
            QSignalSpy plan(window->planView(), &MapPlanView::pictureShown);
            // An EXPECT, not an ASSERT, because this function returns a reference; a timeout is
            // recorded and the window still returned.
            EXPECT_TRUE(plan.wait(10'000));
        }
        return *window;
    }

    // Right-clicks the row and chooses "Сведения о карте" from the menu that opens.
    void chooseFromContextMenu(ListBox& list, int row) {
        // The menu runs its own event loop, so a 10 ms timer polls from inside that loop for the
        // popup, records its actions and clicks the facts action at its centre.
        QStringList offered;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            for (const QAction* action : menu->actions())
                offered << action->text();
            QAction* facts = form->MapFacts1;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(facts).center());
        });
        poll.start(10);
        const QPoint point = rowCentre(list, row);
        // The QContextMenuEvent sent next is what opens the menu, and sendEvent returns only after
        // the timer's click has closed it.
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, point);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point,
                                     list.viewport()->mapToGlobal(point));
        QApplication::sendEvent(list.viewport(), &rightClick);
        EXPECT_EQ(offered, QStringList({QStringLiteral("Сведения о карте"),
                                        QStringLiteral("Результаты проверки")}));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closes";
    }

    // The remembered game folder, the cstrike folder under "facts".
    std::string factsFolder;
};

// The facts of the test map, and a plan whose extent is the map's bounds.
void expectTheTestMap(const MapFactsWindow& window) {
    ASSERT_NE(window.info(), nullptr);
    const MapInfo& info = *window.info();
    EXPECT_EQ(info.map.name, "de_plan");
    const MapFacts& facts = info.plan.facts;
    EXPECT_EQ(facts.terroristSpawns, 2u);
    EXPECT_EQ(facts.counterTerroristSpawns, 3u);
    EXPECT_EQ(facts.objectives(), (std::vector{Objective::BombTargets, Objective::Hostages}));
    // de_plan and DE_PLAN are the first and third rotation entries, so both lines, 1 and 3, are
    // listed for the one map.
    EXPECT_EQ(info.rotationLines, (std::vector<std::size_t>{1, 3}));

    // Plain text is searched for pieces, not compared whole, so layout between them may change.
    const QString text = window.factsView()->toPlainText();
    for (const QString& shown :
         {QStringLiteral("террористы: 2, спецназ: 3"), QStringLiteral("Игроков:\n5"),
          QStringLiteral("закладка бомбы (целей: 1)"),
          QStringLiteral("спасение заложников (заложников: 1"), QStringLiteral("valve/plan.wad"),
          QStringLiteral("строки: 1, 3"), QStringLiteral("sound/wind.wav")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in\n" << text.toStdString();

    const ui::PlanPicture& picture = window.planView()->picture();
    EXPECT_EQ(picture.problem, QString());
    // The world rectangle runs from -1024 to 1024 across and -512 to 512 up, the same as the
    // playable space's bounds checked next.
    EXPECT_EQ(picture.world, QRectF(-1024, -512, 2048, 1024));
    ASSERT_TRUE(facts.playableSpace);
    const MapBox& bounds = *facts.playableSpace;
    EXPECT_EQ(picture.world,
              QRectF(QPointF(bounds.mins.x, bounds.mins.y), QPointF(bounds.maxs.x, bounds.maxs.y)));
    // Saving is enabled only with a plan shown; a map that can't be read leaves it disabled.
    EXPECT_TRUE(window.saveButton()->isEnabled());
}

TEST_F(MapFactsWindowTest, CtrlIShowsTheFactsAndPlanOfTheMapChosenInTheList) {
    clickRow(*form->ListBox1, 1);
    QTest::keyClick(form->ListBox1, Qt::Key_I, Qt::ControlModifier);
    MapFactsWindow& window = waitForFacts();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Сведения о карте"));
    expectTheTestMap(window);
}

// Both lists offer the facts; a rotation entry in other letter case reads the same map file.
TEST_F(MapFactsWindowTest, EitherListsContextMenuShowsTheFactsOfTheRowClicked) {
    // Row 2 is DE_PLAN; the facts still name de_plan and match the test map.
    chooseFromContextMenu(*form->ListBox2, 2);
    expectTheTestMap(waitForFacts());

    chooseFromContextMenu(*form->ListBox1, 0);
    // The window already holds de_plan's facts and plan, so waitForFacts would return at once; the
    // test waits for factsShown instead.
    MapFactsWindow& window = *form->mapFacts();
    QSignalSpy shown(&window, &MapFactsWindow::factsShown);
    ASSERT_TRUE(shown.wait(10'000));
    ASSERT_NE(window.info(), nullptr);
    EXPECT_EQ(window.info()->map.name, "de_other");
    EXPECT_EQ(window.info()->rotationLines, std::vector<std::size_t>{2});
}

TEST_F(MapFactsWindowTest, WithBothListsEmptyCtrlIOpensNothing) {
    form->session().maps().takeAll();
    form->session().cycle().takeAll();
    form->ListBox1->setFocus();
    QTest::keyClick(form->ListBox1, Qt::Key_I, Qt::ControlModifier);
    form->ListBox2->setFocus();
    QTest::keyClick(form->ListBox2, Qt::Key_I, Qt::ControlModifier);
    // Still null: no facts window was made by either key press.
    EXPECT_EQ(form->mapFacts(), nullptr);
}

// A facts window without a main window, reading the map folder written straight into the TempDir.
class MapFactsWindowAloneTest : public ::testing::Test {
protected:
    MapFactsWindowAloneTest() {
        writeMapInfoFolder(dir.path());
        window.show();
    }

    TempDir dir;
    LocalFolderOpener folders;
    // Declared after dir and folders, so it is built after them and destroyed before them.
    MapFactsWindow window{folders, nullptr};
};

// Only the last map asked for is shown, however the reads end.
TEST_F(MapFactsWindowAloneTest, AMapAskedForLaterReplacesOneStillBeingRead) {
    QSignalSpy shown(&window, &MapFactsWindow::factsShown);
    window.showMap(dir.file("cstrike"), "de_plan");
    window.showMap(dir.file("cstrike"), "de_other");
    ASSERT_TRUE(shown.wait(10'000));
    // The extra wait gives a late factsShown for de_plan time to arrive, so a count of one means
    // the earlier read was dropped.
    QTest::qWait(200);
    EXPECT_EQ(shown.count(), 1);
    ASSERT_NE(window.info(), nullptr);
    EXPECT_EQ(window.info()->map.name, "de_other");
}

TEST_F(MapFactsWindowAloneTest, AMapThatCantBeReadShowsWhyAndNoPlan) {
    QSignalSpy shown(&window, &MapFactsWindow::factsShown);
    QSignalSpy plan(window.planView(), &MapPlanView::pictureShown);
    // With its .bsp gone, de_other can't be read.
    std::filesystem::remove(dir.path() / "cstrike/maps/de_other.bsp");
    window.showMap(dir.file("cstrike"), "de_other");
    ASSERT_TRUE(shown.wait(10'000));
    EXPECT_EQ(window.info(), nullptr);
    EXPECT_TRUE(
        window.factsView()->toPlainText().startsWith(QStringLiteral("Карту не прочитать: ")))
        << window.factsView()->toPlainText().toStdString();
    // pictureShown may have fired already while the test waited for factsShown, so the count is
    // checked before waiting.
    ASSERT_TRUE(plan.count() > 0 || plan.wait(10'000));
    EXPECT_TRUE(window.planView()->picture().image.isNull());
    EXPECT_FALSE(window.saveButton()->isEnabled());

    // The folder is opened again for the next map.
    window.showMap(dir.file("cstrike"), "de_plan");
    ASSERT_TRUE(shown.wait(10'000));
    ASSERT_NE(window.info(), nullptr);
    // Five slots, as for de_plan in the main window tests, so the second map was read in full
    // after the failed one.
    EXPECT_EQ(window.info()->plan.facts.playerSlots(), 5u);
}

} // namespace
} // namespace rotaplan::testing
