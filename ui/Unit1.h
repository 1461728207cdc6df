#pragma once

#include "core/editor/Session.h"
#include "ui/BackgroundCheck.h"
#include "ui/ListMarks.h"
#include "ui/TimeSlicedPump.h"

#include <QMainWindow>
#include <QPointer>

#include <string>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;

namespace rotaplan::ui {
class FindingsWindow;
class ListBox;
class MapFactsWindow;
class SpinButton;
} // namespace rotaplan::ui

// The current game folder, which the main window's session keeps: empty at start, set by the
// start-up and the folder commands.
const std::string& GamePath();

// The main window: the available maps on the left, the map cycle on the right, the buttons
// between and below them, and the menu bar. Each handler runs one core operation and shows
// what it returns.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Game folders are opened by `folders`; the windows' own way by default. The check of the
    // game folder opens its own with `checkFolders`, on its thread; by default the way below the
    // windows' own.
    explicit TForm1(rotaplan::SettingsFiles settings,
                    std::unique_ptr<rotaplan::GameFolderOpener> folders = {},
                    std::shared_ptr<const rotaplan::GameFolderOpener> checkFolders = {});
    ~TForm1() override;

    // Shows the window, then runs the start-up; opens the game folder dialog when the start-up
    // asks for a folder.
    void FormCreate();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void ListBox2MouseDown(const QPoint& point);
    void ListBox2MouseUp(const QPoint& point);
    void ListBox2DblClick();
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void Loadmapcycletxt1Click();
    void Rescanmapsfolder1Click();
    void Changepath1Click();
    void Exit1Click();
    void About1Click();
    void MapFacts1Click();
    void ShowFindingsClick();

    rotaplan::Session& session() { return session_; }
    // The check of the game folder that runs after every load, reload, rescan and save.
    const rotaplan::ui::BackgroundCheck& check() const { return check_; }

    QGroupBox* GroupBox1;
    rotaplan::ui::ListBox* ListBox1;
    QPushButton* Button1;
    QGroupBox* GroupBox2;
    rotaplan::ui::ListBox* ListBox2;
    QPushButton* Button3;
    QPushButton* Button11;
    QPushButton* Button2;
    QPushButton* Button10;
    rotaplan::ui::SpinButton* SpinButton1;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QPushButton* Button9;
    QPushButton* Button8;
    rotaplan::ui::ListBox* ListBox3;

    QMenu* File1;
    QAction* Loadmapcycletxt1;
    QAction* Rescanmapsfolder1;
    QAction* Changepath1;
    QAction* N1;
    QAction* Exit1;
    QAction* About1;
    // "Сведения о карте", in both lists' context menus and on Ctrl+I.
    QAction* MapFacts1;
    // Made when first asked for; null before.
    rotaplan::ui::MapFactsWindow* mapFacts() const { return mapFacts_; }
    // Ctrl+E and the lists' context menus: the findings of the last check.
    QAction* ShowFindings;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenu();
    void wireControls();
    void addMapFactsCommand();
    // The map of the list that has the focus, else of the first that has a current entry; empty
    // when none.
    std::string currentMapName();
    void addCheckActions();
    // Checks the game folder again in the background; with no folder, calls off the check.
    void checkGameFolder();
    void showCheck();
    // Saves the cycle, asking before it writes over another program's changes. True when saved.
    bool saveCycle();

    // Goes before the session that opens its folders with it.
    std::unique_ptr<rotaplan::GameFolderOpener> folders_;
    rotaplan::Session session_;
    // Holds the cycle's entries while they are shuffled; ListBox3 shows it, hidden.
    rotaplan::EntryList scratch_;
    rotaplan::ui::TimeSlicedPump pump_;
    rotaplan::ui::MapFactsWindow* mapFacts_ = nullptr;
    rotaplan::ui::BackgroundCheck check_;
    rotaplan::ui::ListMarks mapMarks_{rotaplan::ui::ListMarks::About::Maps};
    rotaplan::ui::ListMarks cycleMarks_{rotaplan::ui::ListMarks::About::Rotation};
    QPointer<rotaplan::ui::FindingsWindow> findings_;
};

// The one main window, named from the start of its creation until it is destroyed.
extern TForm1* Form1;
