/*
 * Tests the game-folder dialog TForm2 as openGameFolderDialog shows it over a bare main-window
 * widget, with SampleFolders and a Session that writes settings.ini inside the sample. The dialog
 * is modal, so openAndAct hooks a ModalWatcher. When the dialog appears, the test's act is queued
 * with a zero-time timer. Any other modal box is recorded and closed with OK, and the dialog is
 * cancelled if act left it open. The tests cover layout, tab order and keys, the tree and combo
 * box following each other, renaming in place, what Button1 applies to the session and settings,
 * the refusal to close while a scan runs, and the starting folder found under HOME.
 */
#include "core/editor/Session.h"
#include "core/settings/Settings.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/SampleGameFolder.h"
#include "tests/ui/ModalWatcher.h"
#include "tests/ui/SampleFolders.h"
#include "ui/FolderComboBox.h"
#include "ui/FolderTreeModel.h"
#include "ui/Unit2.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace rotaplan::testing {
namespace {

namespace stdfs = std::filesystem;

// A message box seen: title, text, icon.
using Box = std::tuple<QString, QString, QMessageBox::Icon>;

// QString::fromStdString reads the bytes as UTF-8.
QString text(const std::string& bytes) { return QString::fromStdString(bytes); }

// sample is declared first because the settings path and the session are built from it. maps and
// cycle are references into the session's lists, so they show what the dialog applied.
class GameFolderDialogTest : public ::testing::Test {
protected:
    // A fixed geometry and a visible main window give the centring test a frame to measure
    // against.
    GameFolderDialogTest() {
        mainWindow.setGeometry(200, 150, 546, 395);
        mainWindow.show();
        Form2 = new TForm2(&mainWindow, sample.roots());
    }

    // Opens the dialog as the main window does and runs `act` on it once it is shown; message
    // boxes are recorded and closed with OK. Tells whether `act` left the dialog open, and then
    // closes it with "Отмена".
    bool openAndAct(const std::function<void(TForm2&)>& act, bool fromStartup = false) {
        // Written from the queued lambda and read after openGameFolderDialog returns, by which
        // point the dialog has closed.
        bool leftOpen = false;
        ModalWatcher watcher([&](QWidget* modal) {
            // Any modal other than the dialog is treated as a message box. Closing it with OK lets
            // the dialog's handler carry on.
            if (modal != Form2) {
                watcher.closeBox(modal, CloseBy::OkButton);
                return;
            }
            // Deferring act with a zero timer runs it from the event loop the modal dialog
            // started, not inside the watcher's callback.
            QTimer::singleShot(0, [&] {
                act(*Form2);
                // Checked right after act, before the Cancel click below, so the result reflects
                // only what act did.
                leftOpen = Form2->isVisible();
                if (leftOpen)
                    QTest::mouseClick(Form2->CancelBtn, Qt::LeftButton);
            });
        });
        // Runs the dialog modally. Everything act captured by reference stays alive for as long as
        // the dialog is open.
        openGameFolderDialog(&mainWindow, session, fromStartup);
        // Keeps only title, text and icon, so tests can compare the list with kNotValidPath
        // values.
        for (const SeenBox& box : watcher.boxes())
            boxes.emplace_back(box.title, box.text, box.icon);
        return leftOpen;
    }

    // The tree's index of the folder reached by the names from the desktop down.
    QModelIndex folderIndex(const QStringList& names) const {
        // Starts at the desktop row. Each level is expanded first so the model fetches its
        // children before match searches them. match looks only at direct children and stops at
        // the first exact hit. A missing name gives an invalid index, from which the next name
        // searches the top level.
        const QAbstractItemModel& model = *Form2->ShellTreeView1->model();
        QModelIndex folder = model.index(0, 0);
        for (const QString& name : names) {
            Form2->ShellTreeView1->expand(folder);
            const QModelIndexList found =
                model.match(model.index(0, 0, folder), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            folder = found.isEmpty() ? QModelIndex() : found.first();
        }
        return folder;
    }

    void clickInTree(const QModelIndex& folder, Qt::MouseButton button = Qt::LeftButton) {
        QTreeView& tree = *Form2->ShellTreeView1;
        // Scrolls first so the row's rectangle lies inside the viewport. The click is sent to the
        // viewport because item views take mouse events there.
        tree.scrollTo(folder);
        QTest::mouseClick(tree.viewport(), button, {}, tree.visualRect(folder).center());
    }

    void chooseInTree(const QStringList& names) { clickInTree(folderIndex(names)); }

    // Opens the combo box's list and clicks the entry.
    void chooseInComboBox(const QString& name) {
        rotaplan::ui::FolderComboBox& combo = *Form2->ShellComboBox1;
        // Opening the popup gives the list view a layout, so the entry's visualRect can be
        // clicked.
        combo.showPopup();
        QAbstractItemView& list = *combo.view();
        const QModelIndex entry = combo.model()->index(combo.findText(name), 0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(entry).center());
    }

    std::vector<std::pair<QString, int>> comboEntries() const {
        std::vector<std::pair<QString, int>> entries;
        const rotaplan::ui::FolderComboBox& combo = *Form2->ShellComboBox1;
        for (int i = 0; i < combo.count(); ++i)
            entries.emplace_back(combo.itemText(i), combo.folderAt(i)->depth());
        return entries;
    }

    void typeIntoEdit1(const std::string& folder) {
        // The click gives Edit1 focus. The text is then typed key by key, as a user would enter
        // it, rather than set directly.
        QTest::mouseClick(Form2->Edit1, Qt::LeftButton);
        Form2->Edit1->clear();
        QTest::keyClicks(Form2->Edit1, text(folder));
    }

    // This is what a refused or cancelled dialog leaves: no settings file, no game path and both
    // lists empty.
    bool nothingApplied() const {
        return !stdfs::exists(settingsPath) && session.gamePath().empty() && cycle.count() == 0 &&
               maps.count() == 0;
    }

    SampleFolders sample;
    std::string settingsPath = sample.path("settings.ini");
    Session session{settingsPath};
    EntryList& maps = session.maps();
    EntryList& cycle = session.cycle();
    std::vector<Box> boxes;
    QWidget mainWindow;
};

// The box every refused folder shows.
const Box kNotValidPath{QStringLiteral("Error"), QStringLiteral("Is not a valid path!"),
                        QMessageBox::Critical};

TEST_F(GameFolderDialogTest, HasItsFixedSizeTextsAndControlPlaces) {
    const TForm2& dialog = *Form2;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Путь..."));
    // Equal minimum and maximum sizes keep the dialog from being resized.
    EXPECT_EQ(dialog.minimumSize(), QSize(393, 293));
    EXPECT_EQ(dialog.maximumSize(), QSize(393, 293));
    EXPECT_FALSE(dialog.windowFlags() &
                 (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(dialog.Label1->text(),
              QStringLiteral("Пожалуйста укажите путь к вашей папке 'cstrike':"));
    EXPECT_EQ(dialog.Label2->text(), QStringLiteral("Выбранный путь:"));
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral(u"\u041E\u043A"));
    EXPECT_EQ(dialog.CancelBtn->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(dialog.ShellTreeView1->geometry(), QRect(16, 72, 361, 121));
    EXPECT_EQ(dialog.ShellComboBox1->geometry(), QRect(16, 40, 361, 22));
    EXPECT_EQ(dialog.Edit1->geometry(), QRect(16, 216, 361, 21));
    EXPECT_EQ(dialog.Button1->geometry(), QRect(120, 260, 75, 25));
    EXPECT_EQ(dialog.CancelBtn->geometry(), QRect(199, 260, 75, 25));
    EXPECT_EQ(dialog.ShellTreeView1->indentation(), 19);
    EXPECT_FALSE(dialog.ShellTreeView1->rootIsDecorated());
    EXPECT_EQ(dialog.ShellComboBox1->maxVisibleItems(), 8);
    // Neither button is default or auto-default, so Enter on another control does not press one.
    // The key test relies on this.
    for (const QPushButton* button : {dialog.Button1, dialog.CancelBtn})
        EXPECT_FALSE(button->isDefault() || button->autoDefault());
}

TEST_F(GameFolderDialogTest, FirstShowingSelectsTheDesktopAndOkOnItIsNoValidPath) {
    // On first showing, the desktop is current and expanded, Edit1 holds its path, the combo shows
    // it, and the tree has focus.
    const bool leftOpen = openAndAct([this](TForm2& dialog) {
        const QModelIndex desktop = folderIndex({});
        EXPECT_EQ(dialog.ShellTreeView1->currentIndex(), desktop);
        EXPECT_TRUE(dialog.ShellTreeView1->isExpanded(desktop));
        EXPECT_EQ(dialog.Edit1->text(), text(sample.path("Desktop")));
        EXPECT_EQ(dialog.ShellComboBox1->currentText(), QStringLiteral("Desktop"));
        EXPECT_EQ(QApplication::focusWidget(), dialog.ShellTreeView1);

        QStringList tabOrder;
        // Five Tab presses go through the other four controls and come back to the tree, so the
        // order is a closed cycle.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            tabOrder << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(tabOrder, (QStringList{QStringLiteral("ShellComboBox1"), QStringLiteral("Edit1"),
                                         QStringLiteral("CancelBtn"), QStringLiteral("Button1"),
                                         QStringLiteral("ShellTreeView1")}));

        // The desktop is no game folder. Button1 shows kNotValidPath, keeps the text and leaves
        // the dialog open.
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_EQ(dialog.Edit1->text(), text(sample.path("Desktop")));
    });
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(boxes, std::vector<Box>{kNotValidPath});
    EXPECT_TRUE(nothingApplied());
}

TEST_F(GameFolderDialogTest, FirstShowingIsCentredOverTheMainWindowOrFromTheStartupOnTheScreen) {
    for (const bool fromStartup : {false, true}) {
        // Position is kept between showings, so each mode needs a new dialog to test the first
        // placement.
        delete Form2;
        Form2 = new TForm2(&mainWindow, sample.roots());
        // From startup the dialog centres on the screen's free area; otherwise it centres on the
        // main window's frame.
        const QRect area =
            fromStartup ? mainWindow.screen()->availableGeometry() : mainWindow.frameGeometry();
        openAndAct(
            [&](TForm2& dialog) {
                // A one-pixel tolerance absorbs rounding when halving odd sizes.
                EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - area.center().x()), 1);
                EXPECT_LE(std::abs(dialog.frameGeometry().center().y() - area.center().y()), 1);
            },
            fromStartup);
    }
}

TEST_F(GameFolderDialogTest, TypedPathIsAppliedWhateverTheTreeShowsAndHidesTheDialog) {
    const bool leftOpen = openAndAct([this](TForm2& dialog) {
        // The tree is on Notes while Edit1 holds the game folder. Edit1's text is what gets
        // applied.
        chooseInTree({QStringLiteral("Notes")});
        typeIntoEdit1(sample.gameFolder);
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_TRUE(boxes.empty());
    // Applying writes the remembered folder to the settings, sets the session's game path, and
    // loads the sample's rotation lines and maps.
    EXPECT_EQ(readRememberedFolder(settingsPath), sample.gameFolder);
    EXPECT_EQ(session.gamePath(), sample.gameFolder);
    EXPECT_EQ(cycle.entries(), kSampleCycleLines);
    EXPECT_EQ(maps.count(), static_cast<int>(kSampleMapNames.size()));
}

TEST_F(GameFolderDialogTest, NoValidPathKeepsTheTypedTextAndCancelThenChangesNothing) {
    // One extra letter makes a path that does not exist.
    const std::string typo = sample.gameFolder + "x";
    const bool leftOpen = openAndAct([&](TForm2& dialog) {
        typeIntoEdit1(typo);
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Edit1->text(), text(typo));
        // Typing does not move the tree, which stays on the desktop.
        EXPECT_EQ(dialog.ShellTreeView1->currentIndex(), folderIndex({}));
    });
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(boxes, std::vector<Box>{kNotValidPath});
    EXPECT_TRUE(nothingApplied());
}

TEST_F(GameFolderDialogTest, PlatformFailureIsShownAndKeepsTheDialogOpenWithItsText) {
    // A folder where the settings file should be: it cannot be written.
    stdfs::create_directory(settingsPath);
    const bool leftOpen = openAndAct([this](TForm2& dialog) {
        typeIntoEdit1(sample.gameFolder);
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_EQ(dialog.Edit1->text(), text(sample.gameFolder));
    });
    EXPECT_TRUE(leftOpen);
    ASSERT_EQ(boxes.size(), 1u);
    // The failure is shown under the program's title instead of kNotValidPath. The session keeps
    // no game path or rotation, so nothing is applied once writing fails.
    EXPECT_EQ(std::get<0>(boxes[0]), QStringLiteral("Rotaplan v 1.0"));
    EXPECT_TRUE(std::get<1>(boxes[0]).startsWith(QStringLiteral("Unable to write to ")));
    EXPECT_TRUE(session.gamePath().empty());
    EXPECT_EQ(cycle.count(), 0);
}

// With the game folder typed in, a key pressed where the focus is: Enter runs "Ок" only on
// Button1; Esc cancels from any control.
TEST_F(GameFolderDialogTest, EnterRunsOkOnlyOnItAndEscCancelsFromAnyControl) {
    // focus is a control's objectName. applied and closed are the expected outcomes. Only Return
    // on Button1 applies; Return elsewhere leaves the dialog open, except on CancelBtn, which
    // closes it; Esc closes from every control without applying.
    struct Case {
        const char* focus;
        Qt::Key key;
        bool applied;
        bool closed;
    };
    const Case cases[] = {
        {"Edit1", Qt::Key_Return, false, false},
        {"ShellTreeView1", Qt::Key_Enter, false, false},
        {"ShellComboBox1", Qt::Key_Return, false, false},
        {"CancelBtn", Qt::Key_Return, false, true},
        {"Edit1", Qt::Key_Escape, false, true},
        {"ShellTreeView1", Qt::Key_Escape, false, true},
        {"ShellComboBox1", Qt::Key_Escape, false, true},
        {"Button1", Qt::Key_Escape, false, true},
        {"Button1", Qt::Key_Return, true, true},
    };
    for (const Case& c : cases) {
        bool stillOpen = false;
        const bool leftOpen = openAndAct([&](TForm2& dialog) {
            typeIntoEdit1(sample.gameFolder);
            // Controls are found by objectName, so renaming them would break this lookup.
            auto* target = dialog.findChild<QWidget*>(QString::fromLatin1(c.focus));
            target->setFocus();
            QTest::keyClick(target, c.key);
            // Recorded right after the key, before openAndAct cancels an open dialog.
            stillOpen = dialog.isVisible();
        });
        EXPECT_EQ(leftOpen, !c.closed) << c.focus << " " << c.key;
        EXPECT_EQ(stillOpen, !c.closed) << c.focus << " " << c.key;
        EXPECT_EQ(!nothingApplied(), c.applied) << c.focus << " " << c.key;
    }
}

// Form2 is not recreated between the two showings, so everything set in the first must still be
// there in the second.
TEST_F(GameFolderDialogTest, KeepsTextFolderComboBoxPositionAndFocusBetweenShowings) {
    std::vector<std::pair<QString, int>> entriesAtClose;
    openAndAct([&](TForm2& dialog) {
        // Choosing Europe expands Maps and adds Europe to the combo-box chain.
        chooseInTree({QStringLiteral("Maps"), QStringLiteral("Europe")});
        typeIntoEdit1("half typed");
        dialog.move(37, 41);
        entriesAtClose = comboEntries();
        // Esc from Edit1 leaves Edit1 as the last focused control, which the second showing
        // restores.
        QTest::keyClick(dialog.Edit1, Qt::Key_Escape);
    });
    ASSERT_FALSE(Form2->isVisible());
    openAndAct([&](TForm2& dialog) {
        EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("half typed"));
        EXPECT_EQ(dialog.ShellTreeView1->currentIndex(),
                  folderIndex({QStringLiteral("Maps"), QStringLiteral("Europe")}));
        EXPECT_TRUE(dialog.ShellTreeView1->isExpanded(folderIndex({QStringLiteral("Maps")})));
        EXPECT_EQ(comboEntries(), entriesAtClose);
        EXPECT_EQ(dialog.ShellComboBox1->currentText(), QStringLiteral("Europe"));
        EXPECT_EQ(dialog.pos(), QPoint(37, 41));
        EXPECT_EQ(QApplication::focusWidget(), dialog.Edit1);
    });
}

TEST_F(GameFolderDialogTest, ChosenFolderGivesItsPathOrTheComputersNameAndOkRefusesThem) {
    // Places and drives fill Edit1 with their path, or with the name "Computer", yet none is a
    // game folder.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{QStringLiteral("Computer")}, QStringLiteral("Computer")},
        {{QStringLiteral("Computer"), QStringLiteral("/")}, QStringLiteral("/")},
        {{QStringLiteral("Computer"), QStringLiteral("data")}, text(sample.dir.str())},
        {{QStringLiteral("user")}, text(sample.path("home"))},
    };
    openAndAct([&](TForm2& dialog) {
        for (const auto& [names, expected] : cases) {
            chooseInTree(names);
            EXPECT_EQ(dialog.Edit1->text(), expected);
            // Each click adds one kNotValidPath box and leaves the dialog open for the next case.
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        }
    });
    EXPECT_EQ(boxes, std::vector<Box>(cases.size(), kNotValidPath));
    EXPECT_TRUE(nothingApplied());
}

TEST_F(GameFolderDialogTest, TreeAndComboBoxFollowEachOther) {
    using Entries = std::vector<std::pair<QString, int>>;
    const bool leftOpen = openAndAct([&](TForm2& dialog) {
        // Choosing cstrike adds the chain data to cstrike into the combo box and makes cstrike its
        // current entry.
        chooseInTree(
            {QStringLiteral("Computer"), QStringLiteral("data"), QStringLiteral("cstrike")});
        EXPECT_EQ(comboEntries(), (Entries{{QStringLiteral("Desktop"), 0},
                                           {QStringLiteral("user"), 1},
                                           {QStringLiteral("Computer"), 1},
                                           {QStringLiteral("/"), 2},
                                           {QStringLiteral("data"), 2},
                                           {QStringLiteral("cstrike"), 3},
                                           {QStringLiteral("Maps"), 1},
                                           {QStringLiteral("Notes"), 1}}));
        EXPECT_EQ(dialog.ShellComboBox1->currentText(), QStringLiteral("cstrike"));

        // Choosing Maps in the combo box moves the tree and Edit1 there. Maps is at depth 1, so
        // the chain is dropped and the seven base entries remain.
        chooseInComboBox(QStringLiteral("Maps"));
        EXPECT_EQ(dialog.ShellTreeView1->currentIndex(), folderIndex({QStringLiteral("Maps")}));
        EXPECT_EQ(dialog.Edit1->text(), text(sample.path("Desktop/Maps")));
        EXPECT_EQ(dialog.ShellComboBox1->count(), 7);

        // The game folder chosen through the combo box is applied from the path it put in Edit1.
        chooseInTree({QStringLiteral("Computer"), QStringLiteral("data"), QStringLiteral("cstrike"),
                      QStringLiteral("maps")});
        rotaplan::ui::FolderComboBox& combo = *dialog.ShellComboBox1;
        // Seven base entries plus cstrike and maps give nine, one more than maxVisibleItems.
        ASSERT_EQ(combo.count(), 9);
        combo.showPopup();
        const QAbstractItemView& list = *combo.view();
        int shown = 0;
        for (int row = 0; row < combo.count(); ++row)
            shown +=
                list.viewport()->rect().contains(list.visualRect(combo.model()->index(row, 0)));
        EXPECT_EQ(shown, 8);
        combo.hidePopup();
        chooseInComboBox(QStringLiteral("cstrike"));
        EXPECT_EQ(dialog.ShellTreeView1->currentIndex(),
                  folderIndex({QStringLiteral("Computer"), QStringLiteral("data"),
                               QStringLiteral("cstrike")}));
        // Choosing a combo entry sets Edit1 to that folder's path, which Button1 then applies.
        EXPECT_EQ(dialog.Edit1->text(), text(sample.gameFolder));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(session.gamePath(), sample.gameFolder);
}

TEST_F(GameFolderDialogTest, RenamesAFolderInPlaceAndShowsTheNewNameOnlyWhenItSucceeded) {
    openAndAct([&](TForm2& dialog) {
        QTreeView& tree = *dialog.ShellTreeView1;
        // Waits for the editor the view opens on the row, replaces its whole text and commits with
        // Return.
        auto renameTo = [&](const QModelIndex& folder, const QString& name) {
            QLineEdit* editor = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                editor = qobject_cast<QLineEdit*>(tree.indexWidget(folder));
                return editor != nullptr;
            }));
            editor->selectAll();
            QTest::keyClicks(editor, name);
            QTest::keyClick(editor, Qt::Key_Return);
            // The view takes the new name after the key event.
            ASSERT_TRUE(QTest::qWaitFor([&] { return tree.indexWidget(folder) == nullptr; }));
        };

        // Clicked once more while selected.
        const QModelIndex notes = folderIndex({QStringLiteral("Notes")});
        // Two single clicks separated by more than the double-click interval make the second one a
        // click on a selected row, which starts editing.
        clickInTree(notes);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        clickInTree(notes);
        renameTo(notes, QStringLiteral("Memos"));
        EXPECT_EQ(notes.data().toString(), QStringLiteral("Memos"));
        EXPECT_TRUE(stdfs::is_directory(sample.path("Desktop/Memos")));
        // Edit1 and the combo box take the new name after a successful rename.
        EXPECT_EQ(dialog.Edit1->text(), text(sample.path("Desktop/Memos")));
        EXPECT_GE(dialog.ShellComboBox1->findText(QStringLiteral("Memos")), 0);

        // From the right-click menu, on a folder not selected before; a name taken is refused.
        const QModelIndex asia = folderIndex({QStringLiteral("Maps"), QStringLiteral("Asia")});
        tree.scrollTo(asia);
        const QPoint point = tree.visualRect(asia).center();
        // The context-menu event is sent straight to the viewport at the row's centre, as a
        // right-click there would be.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point,
                                     tree.viewport()->mapToGlobal(point));
        QApplication::sendEvent(tree.viewport(), &rightClick);
        // Right-clicking makes the folder current before the menu opens.
        EXPECT_EQ(tree.currentIndex(), asia);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // Only the first action's text is checked, and that is the one clicked.
        ASSERT_EQ(menu->actions().first()->text(), QStringLiteral("Переименовать"));
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(menu->actions().first()).center());
        // Europe is a sibling's name, so the rename is refused. The row, the disk and Edit1 keep
        // Asia.
        renameTo(asia, QStringLiteral("Europe"));
        EXPECT_EQ(asia.data().toString(), QStringLiteral("Asia"));
        EXPECT_TRUE(stdfs::is_directory(sample.path("Desktop/Maps/Asia")));
        EXPECT_EQ(dialog.Edit1->text(), text(sample.path("Desktop/Maps/Asia")));

        // Esc while a name is edited ends the editing, not the dialog.
        tree.edit(asia);
        // Esc goes to the editor, which closes it. The dialog stays visible.
        QTest::keyClick(tree.indexWidget(asia), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree.indexWidget(asia) == nullptr; }));
        EXPECT_TRUE(dialog.isVisible());
    });
}

// A scan that handles the window's messages before every entry, and runs `during` at the first.
class PumpAtEveryEntry : public ScanPump {
public:
    // Always due, so pump runs before every entry the scan handles.
    bool due() override { return true; }
    void pump() override {
        // std::exchange clears during before calling it, so it runs only at the first entry even
        // if it processes events again.
        if (std::function<void()> action = std::exchange(during, nullptr))
            action();
        QCoreApplication::processEvents();
    }

    std::function<void()> during;
};

// "Ок" has written the settings by the time its scan runs: the dialog stays until it ends.
TEST_F(GameFolderDialogTest, WhileOkWorksTheDialogRefusesToCloseAndThePointerIsBusy) {
    // Four ways to try to close the dialog during the scan. close() must report that the dialog
    // refused.
    const std::vector<std::pair<const char*, std::function<void(TForm2&)>>> ways = {
        {"Esc", [](TForm2& dialog) { QTest::keyClick(dialog.Edit1, Qt::Key_Escape); }},
        {"Cancel", [](TForm2& dialog) { QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton); }},
        {"CloseButton", [](TForm2& dialog) { EXPECT_FALSE(dialog.close()); }},
        {"OkAgain", [](TForm2& dialog) { QTest::mouseClick(dialog.Button1, Qt::LeftButton); }},
    };
    PumpAtEveryEntry pump;
    // Scans from this session's catalog call the pump, so input reaches the dialog while Button1's
    // scan runs.
    session.catalog().setPump(&pump);
    for (const auto& [name, tryToClose] : ways) {
        SCOPED_TRACE(name);
        bool ranDuringScan = false;
        // Structured bindings cannot be captured in C++17, so tryToClose is captured through an
        // init-capture.
        const bool leftOpen = openAndAct([&, &tryToClose = tryToClose](TForm2& dialog) {
            typeIntoEdit1(sample.gameFolder);
            pump.during = [&] {
                ranDuringScan = true;
                tryToClose(dialog);
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
                // While the scan runs, the override cursor is the wait cursor.
                ASSERT_NE(QApplication::overrideCursor(), nullptr);
                EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            };
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        });
        EXPECT_TRUE(ranDuringScan);
        EXPECT_FALSE(leftOpen);
        // After the scan, the override cursor has been removed and the scan's results are applied
        // as usual.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(readRememberedFolder(settingsPath), sample.gameFolder);
        EXPECT_EQ(session.gamePath(), sample.gameFolder);
        EXPECT_EQ(maps.count(), 13);
        EXPECT_EQ(cycle.count(), 5);
        // Cleared so that each way starts with an empty rotation list.
        cycle.clear();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GameFolderDialogTest, DottedLinesJoinTheFoldersBelowTheDesktop) {
    openAndAct([this](TForm2& dialog) {
        QTreeView& tree = *dialog.ShellTreeView1;
        // The desktop row, Maps as a middle row, and Notes as the last row below the desktop.
        const QRect desktop = tree.visualRect(folderIndex({}));
        const QRect mapsRow = tree.visualRect(folderIndex({QStringLiteral("Maps")}));
        const QRect last = tree.visualRect(folderIndex({QStringLiteral("Notes")}));
        const QImage shot = tree.viewport()->grab().toImage();
        // Lines are counted as pixels in the palette's Dark colour.
        const QRgb line = tree.palette().color(QPalette::Dark).rgb();
        auto linePixels = [&](const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    count += shot.pixel(x, y) == line ? 1 : 0;
            }
            return count;
        };
        // The folders below the desktop have their lines in the first 19 pixels.
        const int middle = 9;
        // The root has no decoration, so the desktop row has no line in the first 19 pixels.
        EXPECT_EQ(linePixels({0, desktop.top(), 19, desktop.height()}), 0);
        // With indentation 19, the vertical line runs at x 9. A middle row has it at the top and
        // bottom, plus a stub reaching right at its centre.
        EXPECT_GT(linePixels({middle, mapsRow.top(), 1, 3}), 0);
        EXPECT_GT(linePixels({middle, mapsRow.bottom() - 2, 1, 3}), 0);
        EXPECT_GT(linePixels({middle + 6, mapsRow.center().y(), 4, 1}), 0);
        EXPECT_GT(linePixels({middle, last.top(), 1, 3}), 0);
        // The last row's line stops at its centre, so the bottom is empty.
        EXPECT_EQ(linePixels({middle, last.bottom() - 2, 1, 3}), 0);
    });
}

TEST_F(GameFolderDialogTest, ComboBoxListShowsAScrollBarPastEightFolders) {
    // The desktop starts with seven combo entries. One extra folder gives eight, with no scroll
    // bar; three give ten, with a scroll bar.
    for (const int extraFolders : {1, 3}) {
        SCOPED_TRACE(extraFolders);
        for (int i = 0; i < extraFolders; ++i)
            stdfs::create_directories(sample.path("Desktop/Extra" + std::to_string(i)));
        // The folders are made before a new dialog is built, so its tree reads them.
        delete Form2;
        Form2 = new TForm2(&mainWindow, sample.roots());
        openAndAct([&](TForm2& dialog) {
            rotaplan::ui::FolderComboBox& combo = *dialog.ShellComboBox1;
            EXPECT_EQ(combo.count(), 7 + extraFolders);
            combo.showPopup();
            // Lets the popup finish its layout before the scroll bar is checked.
            QTest::qWait(10);
            EXPECT_EQ(combo.view()->verticalScrollBar()->isVisible(), combo.count() > 8);
            combo.hidePopup();
        });
    }
}

TEST_F(GameFolderDialogTest, NoHiddenFolderIsListed) {
    openAndAct([this](TForm2& dialog) {
        QStringList listed;
        // Collects the desktop's and home's rows, then the combo entries with home chosen, so both
        // views are checked for hidden folders.
        for (const QStringList& folder : {QStringList(), QStringList{QStringLiteral("user")}}) {
            const QModelIndex parent = folderIndex(folder);
            dialog.ShellTreeView1->expand(parent);
            for (int row = 0; row < dialog.ShellTreeView1->model()->rowCount(parent); ++row)
                listed << parent.model()->index(row, 0, parent).data().toString();
        }
        chooseInTree({QStringLiteral("user")});
        for (const auto& [name, depth] : comboEntries())
            listed << name;
        EXPECT_TRUE(listed.contains(QStringLiteral("docs")));
        // No listed name starts with a dot.
        EXPECT_TRUE(listed.filter(QRegularExpression(QStringLiteral("^\\."))).isEmpty())
            << listed.join(QLatin1Char(' ')).toStdString();
    });
}

// HOME points at a home folder made for the case; the dialog is made as the program makes it.
TEST_F(GameFolderDialogTest, AtTheFirstStartOpensAtAGameFolderFoundUnderTheHomeFolder) {
    struct Case {
        const char* name;
        // In a library, the game folder lies under a path listed in Steam's libraryfolders.vdf.
        // Otherwise it lies under Steam's own folder in the home folder.
        bool inLibrary; // in a library listed by Steam; else under ~/.local/share/Steam
        bool fromStartup;
        bool folderRemembered;
        bool found;
    };
    // A search happens only from startup with no folder remembered. Opening from the menu, or
    // having any remembered folder (even one that no longer exists), gives the home folder
    // instead.
    const Case cases[] = {
        {"SteamLibrary", true, true, false, true},
        {"UnderHiddenFolders", false, true, false, true},
        {"FromTheMenu", true, false, false, false},
        {"AFolderRemembered", true, true, true, false},
    };
    const std::string game = "steamapps/common/Half-Life/cstrike";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        const ScopedEnv fakeHome("HOME", home.str());
        // Unsets XDG_CONFIG_HOME, so no user-dirs settings from the test machine affect which
        // folders are found.
        const ScopedEnv noUserDirs("XDG_CONFIG_HOME", std::nullopt);
        const std::string steam = home.file(".local/share/Steam");
        const std::string library = sample.path(std::string("library_") + c.name);
        const std::string found = c.inLibrary ? library + "/" + game : steam + "/" + game;
        // The found folder gets a maps folder and an empty mapcycle.txt.
        stdfs::create_directories(found + "/maps");
        writeBytes(found + "/mapcycle.txt", "");
        stdfs::create_directories(steam + "/steamapps");
        // Lists the case's library for Steam, even in cases where the game lies under Steam's own
        // folder.
        writeBytes(steam + "/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\" { \"1\" { \"path\" \"" + library + "\" } }");
        // openGameFolderDialog creates the dialog itself, as the program does, with the faked HOME
        // in effect.
        delete Form2;
        Session inHome{home.file("settings.ini")};
        // The remembered folder does not exist, yet it still keeps the search from running.
        inHome.setGamePath(c.folderRemembered ? sample.path("moved/cstrike") : "");

        ModalWatcher watcher([&](QWidget* modal) {
            TForm2& dialog = *Form2;
            ASSERT_EQ(modal, &dialog);
            const QModelIndex current = dialog.ShellTreeView1->currentIndex();
            if (c.found) {
                EXPECT_EQ(dialog.Edit1->text(), text(found));
                EXPECT_EQ(dialog.ShellComboBox1->currentText(), QStringLiteral("cstrike"));
                // The found folder's parent is expanded and its row is scrolled into view.
                EXPECT_TRUE(dialog.ShellTreeView1->isExpanded(current.parent()));
                EXPECT_TRUE(dialog.ShellTreeView1->visualRect(current).intersects(
                    dialog.ShellTreeView1->viewport()->rect()));
            } else {
                // With nothing found, Edit1 holds the new home folder and the current row is at
                // the top level.
                EXPECT_EQ(dialog.Edit1->text(), text(home.str()));
                EXPECT_FALSE(current.parent().isValid());
            }
            QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        });
        openGameFolderDialog(&mainWindow, inHome, c.fromStartup);
        // Cancelling writes no settings file into the new home folder.
        EXPECT_FALSE(stdfs::exists(inHome.settings().own));
    }
}

} // namespace
} // namespace rotaplan::testing
