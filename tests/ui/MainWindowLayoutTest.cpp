/*
 * Starts the main window on the sample folder and checks it against fixed expectations: where each
 * control sits and what it shows, the fixed and centred client area, the tab order both ways, that
 * Return and Escape on a list run no command, and the menu's entries, access keys and shortcuts.
 * Each test builds the window through the shared fixture's startOnSample, so both lists are filled
 * before anything is checked. The layout test runs a table of Placement rows through one loop,
 * reading captions through captionOf.
 */
#include "tests/ui/MainWindowFixture.h"
#include "ui/SpinButton.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace rotaplan::testing {
namespace {

// One expected control: name goes to SCOPED_TRACE so a failure names the control, geometry is x,
// y, width, height relative to parent, and caption is empty for controls that carry none.
struct Placement {
    const char* name;
    QWidget* control;
    QWidget* parent;
    QRect geometry;
    QString caption;
};

// Push buttons give their text and group boxes their title; lists and the spin button fall through
// to an empty string, which is why their rows expect {}.
QString captionOf(QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return box->title();
    return {};
}

// An empty subclass that gives these tests their own suite name over the shared fixture.
class MainWindowLayoutTest : public MainWindowTest {};

TEST_F(MainWindowLayoutTest, EveryControlSitsWhereTheWindowDrawsIt) {
    TForm1& f = startOnSample();
    QWidget* client = f.centralWidget();
    // Each rectangle is relative to its parent: ListBox1 at {8, 16, 185, 321} sits in GroupBox1,
    // so its right edge 8 + 185 = 193 stays inside the box's width of 201.
    const Placement placements[] = {
        {"GroupBox1", f.GroupBox1, client, {8, 8, 201, 377}, QStringLiteral("Доступные карты:")},
        {"ListBox1", f.ListBox1, f.GroupBox1, {8, 16, 185, 321}, {}},
        {"Button1",
         f.Button1,
         f.GroupBox1,
         {8, 344, 185, 25},
         QStringLiteral("Пересканировать папку 'maps'")},
        {"GroupBox2",
         f.GroupBox2,
         client,
         {312, 8, 225, 377},
         QStringLiteral("Текущий фаил 'mapcycle.txt':")},
        {"ListBox2", f.ListBox2, f.GroupBox2, {8, 16, 185, 249}, {}},
        {"Button3",
         f.Button3,
         f.GroupBox2,
         {8, 272, 185, 25},
         QStringLiteral("В случайном порядке")},
        {"Button11",
         f.Button11,
         f.GroupBox2,
         {8, 296, 185, 25},
         QStringLiteral("Перезагрузить 'mapcycle.txt'")},
        {"Button2", f.Button2, f.GroupBox2, {8, 320, 185, 25}, QStringLiteral("Сохранить")},
        {"Button10",
         f.Button10,
         f.GroupBox2,
         {8, 344, 185, 25},
         QStringLiteral("Сохранить и выйти")},
        {"SpinButton1", f.SpinButton1, f.GroupBox2, {198, 88, 20, 89}, {}},
        {"Button4", f.Button4, client, {216, 72, 89, 25}, QStringLiteral("Добавить ->")},
        {"Button5", f.Button5, client, {216, 104, 89, 25}, QStringLiteral("Добавить всё ->")},
        {"Button6", f.Button6, client, {216, 136, 89, 25}, QStringLiteral("Cлучайно ->")},
        {"Button7", f.Button7, client, {216, 192, 89, 25}, QStringLiteral("<- Удалить")},
        {"Button9", f.Button9, client, {216, 224, 89, 25}, QStringLiteral("<- Удалить всё")},
        {"Button8", f.Button8, client, {216, 352, 89, 25}, QStringLiteral("Выход")},
        {"ListBox3", f.ListBox3, client, {232, 256, 41, 41}, {}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.control->parentWidget(), p.parent);
        EXPECT_EQ(p.control->geometry(), p.geometry);
        EXPECT_EQ(captionOf(p.control), p.caption);
        // ListBox3 is the one listed control expected hidden; every other row must be visible.
        EXPECT_EQ(p.control->isVisible(), p.control != f.ListBox3);
        // pixelSize is -1 for a font sized in points, so 11 here also requires that each font was
        // set in pixels.
        EXPECT_EQ(p.control->font().pixelSize(), 11);
        EXPECT_TRUE(p.control->toolTip().isEmpty());
    }
    EXPECT_EQ(f.Button6->text().front(), QChar(u'C')); // Latin, not Cyrillic
    EXPECT_EQ(f.windowTitle(), QStringLiteral("RotaplanRus"));
    EXPECT_EQ(client->backgroundRole(), QPalette::Button);
}

// The client area must keep 546 by 395 pixels and start right under the menu bar; equal minimum
// and maximum sizes make the window fixed.
TEST_F(MainWindowLayoutTest, TheClientAreaIs546By395BelowTheMenuBarAndCannotBeResized) {
    TForm1& f = startOnSample();
    EXPECT_EQ(f.centralWidget()->size(), QSize(546, 395));
    EXPECT_EQ(f.centralWidget()->y(), f.menuBar()->height());
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    const QSize fixed = f.size();
    f.resize(800, 600);
    // Lets the resize request be processed before the size is read again, so an unhandled resize
    // would show here.
    QTest::qWait(10);
    EXPECT_EQ(f.size(), fixed);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred before the frame is known: off by the frame's top-left at most.
    const QMargins frame = f.windowHandle()->frameMargins();
    // The allowed distance is the frame's left and top margins plus one pixel for integer rounding
    // of the centres; with margins of 4 and 24 the centres may differ by up to 29.
    EXPECT_LE((f.geometry().center() - screen.center()).manhattanLength(),
              frame.left() + frame.top() + 1);
}

TEST_F(MainWindowLayoutTest, TabVisitsTheControlsInTheirOrderStartingAtTheMapsList) {
    TForm1& f = startOnSample();
    // Focus and key events need the window active; without this wait focusWidget can still be
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const QList<QWidget*> order = {f.ListBox1, f.Button1,  f.ListBox2, f.Button2, f.Button3,
                                   f.Button10, f.Button11, f.Button4,  f.Button5, f.Button6,
                                   f.Button8,  f.Button7,  f.Button9,  f.ListBox1};
    EXPECT_EQ(QApplication::focusWidget(), f.ListBox1);
    // The list ends with ListBox1 again, so the last Tab checks that focus wraps from Button9 back
    // to the start.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after " << i << " tabs";
    }
    // Starts at index 12, Button9, because the first Backtab from the wrapped ListBox1 must land
    // on the last control before it.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "back to " << i;
    }
}

TEST_F(MainWindowLayoutTest, NoButtonIsTheDefaultAndEnterOrEscOnAListRunNothing) {
    TForm1& f = startOnSample();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (QPushButton* button : f.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
    const QStringList cycle = shownRows(*f.ListBox2);
    for (QWidget* list : {static_cast<QWidget*>(f.ListBox1), static_cast<QWidget*>(f.ListBox2)}) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_Escape);
    }
    // An unchanged cycle list and a visible window show that neither key reached a button such as
    // remove all or exit.
    EXPECT_EQ(shownRows(*f.ListBox2), cycle);
    EXPECT_TRUE(f.isVisible());
    // Enter clicks the focused button, as Space does.
    f.Button9->setFocus();
    QTest::keyClick(f.Button9, Qt::Key_Return);
    EXPECT_TRUE(shownRows(*f.ListBox2).isEmpty());
}

TEST_F(MainWindowLayoutTest, TheMenuHasItsEntriesAndOnlyTheAccessKeysMAndA) {
    TForm1& f = startOnSample();
    const QList<QAction*> bar = f.menuBar()->actions();
    // The bar holds exactly the File1 menu and About1, an action placed on the bar itself with no
    // submenu.
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0], f.File1->menuAction());
    EXPECT_EQ(bar[0]->text(), QStringLiteral("Фаил"));
    EXPECT_EQ(bar[1], f.About1);
    EXPECT_EQ(f.About1->text(), QStringLiteral("О программе"));
    EXPECT_EQ(f.About1->menu(), nullptr);

    struct Entry {
        QAction* action;
        QString caption;
        QKeySequence accessKey;
    };
    // Entries in menu order; N1 is the separator, with empty text and no access key.
    const Entry entries[] = {
        {f.Loadmapcycletxt1, QStringLiteral("Перезагрузить '&mapcycle.txt'"),
         QKeySequence(Qt::ALT | Qt::Key_M)},
        {f.Rescanmapsfolder1, QStringLiteral("Пересканировать папку 'm&aps'"),
         QKeySequence(Qt::ALT | Qt::Key_A)},
        {f.Changepath1, QStringLiteral("Изменить путь"), {}},
        {f.N1, QString(), {}},
        {f.Exit1, QStringLiteral("Выход"), {}},
    };
    const QList<QAction*> file = f.File1->actions();
    ASSERT_EQ(file.size(), std::size(entries));
    for (qsizetype i = 0; i < std::ssize(entries); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file[i], entries[i].action);
        EXPECT_EQ(file[i]->text(), entries[i].caption);
        EXPECT_EQ(file[i]->isSeparator(), file[i] == f.N1);
        // QKeySequence::mnemonic turns the '&' in a caption into Alt plus that letter and gives an
        // empty sequence when there is none.
        EXPECT_EQ(QKeySequence::mnemonic(file[i]->text()), entries[i].accessKey);
    }
    EXPECT_TRUE(QKeySequence::mnemonic(f.File1->title()).isEmpty());
    EXPECT_TRUE(QKeySequence::mnemonic(f.About1->text()).isEmpty());
    // The described commands have no shortcuts; the added ones bring their own.
    const QList<QAction*> added = {f.MapFacts1, f.ShowFindings};
    // Every action found among the window's children is checked, so a shortcut on any other action
    // fails here.
    for (QAction* action : f.findChildren<QAction*>()) {
        if (!added.contains(action)) {
            EXPECT_TRUE(action->shortcuts().isEmpty()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(f.MapFacts1->shortcuts(), QList{QKeySequence(Qt::CTRL | Qt::Key_I)});
    EXPECT_EQ(f.ShowFindings->shortcuts(), QList{QKeySequence(Qt::CTRL | Qt::Key_E)});
}

} // namespace
} // namespace rotaplan::testing
