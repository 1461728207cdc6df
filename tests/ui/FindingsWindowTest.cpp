/*
 * Runs the main window on a sample game folder until its first background check finishes, then
 * tests the findings window that Ctrl+E opens over it. Each test must call startChecked first: it
 * may rewrite the rotation file, remembers the folder, builds the form and waits for
 * BackgroundCheck's checked signal. Only after that can openFindings find the window. The tests
 * read the findings list row by row and activate rows to see what the main window's lists select.
 * They also press the fix button to check that fixes change only the shown rotation until the user
 * saves with Button2.
 */
#include "ui/FindingsWindow.h"
#include "tests/ui/MainWindowFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

namespace rotaplan::testing {
namespace {

using ui::ListBox;

// Adds helpers to MainWindowTest. The form exists only once startChecked has run, so openFindings
// and any access to form must come after it.
class FindingsWindowTest : public MainWindowTest {
protected:
    // Starts on the sample folder with the given rotation and waits for its check.
    void startChecked(const std::string& rotation = {}) {
        // An empty rotation leaves the sample's cycle file untouched, and that file is what the
        // first two tests' expected findings describe.
        if (!rotation.empty())
            writeBytes(cycleFile(), rotation);
        rememberFolder(gameFolder);
        form = std::make_unique<TForm1>(settingsPath);
        // The spy is attached before FormCreate starts the check, so a check that finishes early
        // is still counted.
        QSignalSpy checked(&form->check(), &ui::BackgroundCheck::checked);
        form->FormCreate();
        // Processes events for up to 20 seconds. A fatal failure here returns only from this
        // helper.
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked.count() > 0; }, 20000));
    }

    // The findings window as Ctrl+E opens it over the main window.
    ui::FindingsWindow& openFindings() {
        // The Ctrl+E key click is sent to the form, so the form is made the active window first
        // for the shortcut to reach it.
        QApplication::setActiveWindow(form.get());
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        // The window is looked up among the form's children, so this relies on it being created
        // with the form as its parent.
        auto* window = form->findChild<ui::FindingsWindow*>();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window != nullptr && window->isVisible());
        return *window;
    }

    // Keeps display order, so comparing the result checks both the text and the order of the
    // findings.
    QStringList shownFindings(const ui::FindingsWindow& window) const {
        QStringList lines;
        for (int row = 0; row < window.Findings->count(); ++row)
            lines << window.Findings->item(row)->text();
        return lines;
    }

    // Builds the absolute paths the findings print, joined with "/" in the same way.
    QString file(const char* relative) const {
        return QString::fromStdString(gameFolder + "/" + relative);
    }
};

TEST_F(FindingsWindowTest, CtrlEListsEveryFindingAsTheCheckPrintsItByFileAndLine) {
    startChecked();
    // With ActionsContextMenu the right-click menu is built from the widget's actions, so both
    // lists must carry ShowFindings.
    for (ListBox* list : {form->ListBox1, form->ListBox2}) {
        EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
        EXPECT_TRUE(list->actions().contains(form->ShowFindings));
    }
    const ui::FindingsWindow& window = openFindings();
    const QString cycle = file("mapcycle.txt");
    // Each line has the form "file[:line]: severity: message". The first finding is about the
    // whole rotation, so it has no line number. The last one quotes the map's own path through
    // arg.
    EXPECT_EQ(
        shownFindings(window),
        (QStringList{
            cycle + QStringLiteral(": note: no plugin here reads the rotation again: the server "
                                   "reads it once, at its first map change, so it plays an edited "
                                   "rotation only after a restart or a change of mapcyclefile"),
            cycle + QStringLiteral(":3: warning: 'ARENA2' names maps/ARENA2.BSP, whose extension "
                                   "is in other letter case: the server finds it, but players "
                                   "can't download it from a web mirror, where letter case counts"),
            cycle + QStringLiteral(":5: note: 'ice_works' is in the rotation here"),
            file("maps/ice_works.bsp") +
                QStringLiteral(": error: WAD 'ice_works.wad' (worldspawn's wad, for the textures "
                               "it holds) is in none of the folders the server searches: the "
                               "server stops (\"couldn't open ice_works.wad\")"),
            file("maps/workshop.bsp") +
                QStringLiteral(": error: the server can't read it: Cannot open file \"%1\". Is "
                               "a directory")
                    .arg(file("maps/workshop.bsp")),
        }));
    // None of these five findings can be fixed by the window, so its fix button is disabled.
    EXPECT_FALSE(window.FixButton->isEnabled());
}

// Activating a finding selects what it is about: the rotation's entry on its line, or the map.
TEST_F(FindingsWindowTest, ActivatingAFindingSelectsItsEntryOrItsMap) {
    startChecked();
    ui::FindingsWindow& window = openFindings();
    struct Case {
        int finding;
        ListBox* list;
        QString selected;
    };
    const Case cases[] = {
        {1, form->ListBox2, QStringLiteral("ARENA2")},
        {2, form->ListBox2, QStringLiteral("ice_works")},
        {3, form->ListBox1, QStringLiteral("ice_works")},
    };
    for (const Case& c : cases) {
        // Labels any failure in this pass with the finding's text.
        SCOPED_TRACE(window.Findings->item(c.finding)->text().toStdString());
        window.Findings->setCurrentRow(c.finding);
        // Return activates the current row, in the same way a double-click would.
        QTest::keyClick(window.Findings, Qt::Key_Return);
        const QList<int> rows = selectedRows(*c.list);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(shownRows(*c.list).value(rows[0]), c.selected);
        // The current index must sit on the selected row too, so keyboard moves continue from the
        // entry shown.
        EXPECT_EQ(c.list->currentIndex().row(), rows[0]);
    }
}

// "Исправить" makes the fixes in the list, not in the file, for the user to save.
TEST_F(FindingsWindowTest, FixMendsTheListAndLeavesTheFile) {
    // CRLF lines where two entries carry ".bsp". Once fixed, harbor_run appears twice: the fix
    // strips extensions but does not merge duplicates.
    const std::string rotation = "dust_valley.bsp\r\nharbor_run\r\nharbor_run.bsp\r\n";
    startChecked(rotation);
    ui::FindingsWindow& window = openFindings();
    ASSERT_TRUE(window.FixButton->isEnabled());
    QTest::mouseClick(window.FixButton, Qt::LeftButton);
    EXPECT_EQ(shownRows(*form->ListBox2),
              (QStringList{QStringLiteral("dust_valley"), QStringLiteral("harbor_run"),
                           QStringLiteral("harbor_run")}));
    // The file on disk still holds the original bytes, CRLF included.
    EXPECT_EQ(readBytes(cycleFile()), rotation);
    // Once the list is fixed there is nothing left to fix, so the button turns off.
    EXPECT_FALSE(window.FixButton->isEnabled());

    // Saved as usual, the next check has nothing left to fix.
    QSignalSpy checked(&form->check(), &ui::BackgroundCheck::checked);
    // Button2 saves the list, and the save starts a new check, which the spy waits for.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return checked.count() > 0; }, 20000));
    // The saved file keeps the CRLF line ends and has no extensions.
    EXPECT_EQ(readBytes(cycleFile()), "dust_valley\r\nharbor_run\r\nharbor_run\r\n");
    EXPECT_FALSE(window.FixButton->isEnabled());
    // No finding still quotes a name ending in '.bsp'.
    EXPECT_FALSE(shownFindings(window).join(QLatin1Char('\n')).contains(QStringLiteral(".bsp'")));
}

} // namespace
} // namespace rotaplan::testing
