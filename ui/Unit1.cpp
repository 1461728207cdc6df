/*
 * The main window owns the folder opener, the session built over it and the background check. It
 * lays out its controls at fixed positions and wires each one to a handler, most of which hand the
 * work to the session. Every handler that reads or writes the game folder holds a CheckAround for
 * its whole length, so the check stops first and starts again afterwards. Check results come back
 * through showCheck and appear as marks in both lists and in the findings window, which, like the
 * map facts window, is made on first use. Form1 points at the live window from construction until
 * destruction.
 */
#include "ui/Unit1.h"

#include "ui/Application.h"
#include "ui/BackgroundFolders.h"
#include "ui/CommandTexts.h"
#include "ui/FindingsWindow.h"
#include "ui/ListBox.h"
#include "ui/MapFactsWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/SpinButton.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/WindowFolders.h"

#include "core/rotation/RotationReading.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <utility>

// Set by the constructor and cleared by the destructor, so GamePath also works before and after
// the window exists.
TForm1* Form1 = nullptr;

const std::string& GamePath() {
    static const std::string none;
    // With no window, the result is an empty path from a static that outlives every caller.
    return Form1 != nullptr ? Form1->session().gamePath() : none;
}

namespace {

using rotaplan::ui::ListBox;

// A command of the window stops the check when it begins, whose reads would hold files against
// its writes, and checks the game folder again when it ends, however it ends.
class CheckAround {
public:
    // The check is stopped for the game path as it stands before the command. Because the command
    // may change the path, again_ reads it only when it runs.
    CheckAround(rotaplan::ui::BackgroundCheck& check, const rotaplan::Session& session,
                std::function<void()> again)
        : again_(std::move(again)) {
        check.stopBeforeCommand(session.gamePath());
    }
    ~CheckAround() { again_(); }
    CheckAround(const CheckAround&) = delete;
    CheckAround& operator=(const CheckAround&) = delete;

private:
    std::function<void()> again_;
};

// The way to open folders on the check's thread: below the window's own, which shows its
// progress box on the window's thread; otherwise the given opener itself.
std::shared_ptr<const rotaplan::GameFolderOpener>
checkFolderOpener(const std::shared_ptr<const rotaplan::GameFolderOpener>& given,
                  const std::unique_ptr<rotaplan::GameFolderOpener>& window) {
    // A given opener is used as it is.
    if (given)
        return given;
    // Only the window's BackgroundFolderOpener offers a direct opener; any other window opener is
    // shared without being owned.
    if (const auto* background =
            dynamic_cast<const rotaplan::ui::BackgroundFolderOpener*>(window.get()))
        return background->direct();
    // Not owned: the window's opener outlives the check.
    return {std::shared_ptr<const rotaplan::GameFolderOpener>(), window.get()};
}

// The client area's size in pixels; the window adds the menu bar's height on top.
constexpr int kClientWidth = 546;
constexpr int kClientHeight = 395;

QPushButton* pushButton(QWidget* parent, const QRect& geometry, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    // Enter clicks the button that has the focus, as Space does; no button is the default.
    button->setAutoDefault(true);
    return button;
}

QGroupBox* groupBox(QWidget* parent, const QRect& geometry, const QString& caption) {
    auto* box = new QGroupBox(caption, parent);
    box->setGeometry(geometry);
    return box;
}

} // namespace

// session_ and check_ both use folders_, so it must be initialised before them. With no opener
// given, one is made from the settings before the session takes them.
TForm1::TForm1(rotaplan::SettingsFiles settings,
               std::unique_ptr<rotaplan::GameFolderOpener> folders,
               std::shared_ptr<const rotaplan::GameFolderOpener> checkFolders)
    : folders_(folders ? std::move(folders) : rotaplan::ui::windowFolderOpener(settings)),
      session_(std::move(settings), rotaplan::Collation::userLocale(), *folders_),
      check_(checkFolderOpener(checkFolders, folders_)) {
    Form1 = this;
    // Catalog scans hand the event loop a turn through pump_, so the window keeps answering during
    // them.
    session_.catalog().setPump(&pump_);
    // When the session meets an interrupted save, the user is asked with the file named, and the
    // answer goes back to the session.
    session_.setInterruptedSaveQuestion([](const std::string& file) {
        return rotaplan::ui::askQuestion(rotaplan::ui::interruptedSaveText(file));
    });
    setWindowTitle(QStringLiteral("RotaplanRus"));
    // The menu and the wiring need the controls made first, and the two later steps add actions to
    // lists created here.
    createControls();
    createMenu();
    wireControls();
    addMapFactsCommand();
    addCheckActions();
    // The window's size is the client size plus the menu bar's height.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // Centres the window on the primary screen's free area; skipped when there is no screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The controls show the lists: they go before the lists do. The facts window reads through
// the window's folders: it goes before they do.
TForm1::~TForm1() {
    delete mapFacts_;
    delete findings_;
    delete takeCentralWidget();
    Form1 = nullptr;
}

void TForm1::createControls() {
    auto* client = new QWidget(this);
    // Filling with the button role gives the client area a dialog's background.
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setBackgroundRole(QPalette::Button);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    GroupBox1 = groupBox(client, {8, 8, 201, 377}, QStringLiteral("Доступные карты:"));
    // ListBox1 shows the session's map list, where several rows can be selected; ListBox2 shows
    // the rotation, where only one can.
    ListBox1 = new ListBox(session_.maps(), QAbstractItemView::ExtendedSelection, GroupBox1);
    ListBox1->setGeometry(8, 16, 185, 321);
    Button1 =
        pushButton(GroupBox1, {8, 344, 185, 25}, QStringLiteral("Пересканировать папку 'maps'"));

    GroupBox2 =
        groupBox(client, {312, 8, 225, 377}, QStringLiteral("Текущий фаил 'mapcycle.txt':"));
    ListBox2 = new ListBox(session_.cycle(), QAbstractItemView::SingleSelection, GroupBox2);
    ListBox2->setGeometry(8, 16, 185, 249);
    Button3 = pushButton(GroupBox2, {8, 272, 185, 25}, QStringLiteral("В случайном порядке"));
    Button11 =
        pushButton(GroupBox2, {8, 296, 185, 25}, QStringLiteral("Перезагрузить 'mapcycle.txt'"));
    Button2 = pushButton(GroupBox2, {8, 320, 185, 25}, QStringLiteral("Сохранить"));
    Button10 = pushButton(GroupBox2, {8, 344, 185, 25}, QStringLiteral("Сохранить и выйти"));
    SpinButton1 = new rotaplan::ui::SpinButton(GroupBox2);
    // Sits to the right of ListBox2; its 89 rows span y 88 to 176 of the group box.
    SpinButton1->move(198, 88);

    Button4 = pushButton(client, {216, 72, 89, 25}, QStringLiteral("Добавить ->"));
    Button5 = pushButton(client, {216, 104, 89, 25}, QStringLiteral("Добавить всё ->"));
    // A Latin C, then Cyrillic letters.
    Button6 = pushButton(client, {216, 136, 89, 25}, QStringLiteral("Cлучайно ->"));
    Button7 = pushButton(client, {216, 192, 89, 25}, QStringLiteral("<- Удалить"));
    Button9 = pushButton(client, {216, 224, 89, 25}, QStringLiteral("<- Удалить всё"));
    Button8 = pushButton(client, {216, 352, 89, 25}, QStringLiteral("Выход"));
    // A hidden list over scratch_, which Button3Click hands to the shuffle.
    ListBox3 = new ListBox(scratch_, QAbstractItemView::SingleSelection, client);
    ListBox3->setGeometry(232, 256, 41, 41);
    ListBox3->hide();

    QWidget* tabOrder[] = {ListBox1, Button1, ListBox2, Button2, Button3, Button10, Button11,
                           Button4,  Button5, Button6,  Button8, Button7, Button9};
    // Links each widget to the next: 13 widgets make 12 links, and the menu's actions take no
    // part.
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
}

void TForm1::createMenu() {
    File1 = menuBar()->addMenu(QStringLiteral("Фаил"));
    Loadmapcycletxt1 = File1->addAction(QStringLiteral("Перезагрузить '&mapcycle.txt'"));
    Rescanmapsfolder1 = File1->addAction(QStringLiteral("Пересканировать папку 'm&aps'"));
    Changepath1 = File1->addAction(QStringLiteral("Изменить путь"));
    N1 = File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("Выход"));
    About1 = menuBar()->addAction(QStringLiteral("О программе"));
}

void TForm1::wireControls() {
    using rotaplan::ui::connectHandler;
    // A double click on the maps list adds, as the add button does; on the rotation it removes the
    // entry and selects the next one.
    connectHandler(ListBox1, &ListBox::dblClick, this, &TForm1::Button4Click);
    connectHandler(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectHandler(ListBox2, &ListBox::dblClick, this, &TForm1::ListBox2DblClick);
    // Presses and releases on the rotation reach the session as the entry under the pointer.
    connectHandler(ListBox2, &ListBox::mouseDown, this, &TForm1::ListBox2MouseDown);
    connectHandler(ListBox2, &ListBox::mouseUp, this, &TForm1::ListBox2MouseUp);
    connectHandler(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connectHandler(Button11, &QPushButton::clicked, this, &TForm1::Button11Click);
    connectHandler(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connectHandler(Button10, &QPushButton::clicked, this, &TForm1::Button10Click);
    connectHandler(SpinButton1, &rotaplan::ui::SpinButton::upClick, this,
                   &TForm1::SpinButton1UpClick);
    connectHandler(SpinButton1, &rotaplan::ui::SpinButton::downClick, this,
                   &TForm1::SpinButton1DownClick);
    connectHandler(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connectHandler(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connectHandler(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connectHandler(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connectHandler(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connectHandler(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connectHandler(Loadmapcycletxt1, &QAction::triggered, this, &TForm1::Loadmapcycletxt1Click);
    connectHandler(Rescanmapsfolder1, &QAction::triggered, this, &TForm1::Rescanmapsfolder1Click);
    connectHandler(Changepath1, &QAction::triggered, this, &TForm1::Changepath1Click);
    connectHandler(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connectHandler(About1, &QAction::triggered, this, &TForm1::About1Click);
}

void TForm1::addMapFactsCommand() {
    MapFacts1 = new QAction(QStringLiteral("Сведения о карте"), this);
    MapFacts1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    for (ListBox* list : {ListBox1, ListBox2}) {
        // Each list's context menu lists the actions added to it. The same action is also added to
        // the window so its shortcut works anywhere in it.
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        list->addAction(MapFacts1);
    }
    addAction(MapFacts1);
    rotaplan::ui::connectHandler(MapFacts1, &QAction::triggered, this, &TForm1::MapFacts1Click);
}

void TForm1::addCheckActions() {
    ShowFindings = new QAction(QStringLiteral("Результаты проверки"), this);
    ShowFindings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Ctrl+E works while any part of this window is active.
    ShowFindings->setShortcutContext(Qt::WindowShortcut);
    addAction(ShowFindings);
    for (ListBox* list : {ListBox1, ListBox2}) {
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        list->addAction(ShowFindings);
    }
    // Each list reads its marks from the window's own mark sets, which showCheck refreshes.
    ListBox1->setMarks(&mapMarks_);
    ListBox2->setMarks(&cycleMarks_);
    rotaplan::ui::connectHandler(ShowFindings, &QAction::triggered, this,
                                 &TForm1::ShowFindingsClick);
    // Every finished check updates the lists through showCheck.
    connect(&check_, &rotaplan::ui::BackgroundCheck::checked, this, &TForm1::showCheck);
}

void TForm1::checkGameFolder() {
    // With no game folder, the old results are cleared rather than left showing.
    if (session_.gamePath().empty())
        check_.clear();
    else
        check_.start(session_.gamePath());
}

void TForm1::showCheck() {
    // Both mark sets read the same latest result; the lists then repaint their marks.
    mapMarks_.show(check_.last());
    cycleMarks_.show(check_.last());
    ListBox1->marksChanged();
    ListBox2->marksChanged();
    if (findings_)
        findings_->refresh();
}

void TForm1::ShowFindingsClick() {
    // Made once and kept, and centred over the main window the first time; later calls only show
    // and raise it.
    if (!findings_) {
        findings_ = new rotaplan::ui::FindingsWindow(session_, check_, this);
        findings_->move(frameGeometry().center() - findings_->rect().center());
    }
    findings_->show();
    findings_->raise();
    findings_->activateWindow();
}

void TForm1::FormCreate() {
    // The check starts when this scope ends, after start-up and any folder question, so it checks
    // the folder actually chosen.
    const CheckAround check(check_, session_, [this] { checkGameFolder(); });
    show();
    raise();
    activateWindow();
    ListBox1->setFocus();
    // Not an event of the loop, so not guarded by it: the start-up ends at a failure, the
    // window stays.
    rotaplan::ui::runGuarded([this] {
        // FolderNeeded means the start found no folder to use, so the dialog opens in its
        // first-run form.
        if (session_.start() == rotaplan::StartupOutcome::FolderNeeded)
            openGameFolderDialog(this, session_, true);
    });
    // Without its settings the window would have no folder to show: it asks, as on a first run.
    if (!session_.unreadableSettings().empty())
        openGameFolderDialog(this, session_, true);
}

bool TForm1::saveCycle() {
    const CheckAround check(check_, session_, [this] { checkGameFolder(); });
    // The second function is what showCommandOutcome uses to save again with overwriting; the
    // result tells Button10 whether to close.
    return rotaplan::ui::showCommandOutcome(
        session_.save(), [this] { return session_.save(rotaplan::Overwrite::Yes); });
}

// A scan running further down the stack stops when it next handles the window's messages.
void TForm1::closeEvent(QCloseEvent* event) {
    session_.catalog().cancel();
    event->accept();
}

void TForm1::Button1Click() { Rescanmapsfolder1Click(); }
void TForm1::Button2Click() { saveCycle(); }
void TForm1::Button3Click() { session_.shuffle(scratch_); }
void TForm1::Button4Click() { session_.addSelected(); }
void TForm1::Button5Click() { session_.addAll(); }
void TForm1::Button6Click() { session_.addRandom(); }
void TForm1::Button7Click() { session_.removeCurrent(); }
void TForm1::Button8Click() { close(); }
void TForm1::Button9Click() { session_.removeAll(); }

void TForm1::Button10Click() {
    // Closes only when the save succeeded; a failed or refused save keeps the window open.
    if (saveCycle())
        close();
}

void TForm1::Button11Click() {
    const CheckAround check(check_, session_, [this] { checkGameFolder(); });
    // Unlike the menu's reload, this button empties the list before reading the file.
    rotaplan::ui::showCommandOutcome(session_.reloadCycle(rotaplan::CycleReload::EmptyListFirst));
}

void TForm1::ListBox2MouseDown(const QPoint& point) {
    session_.pressOnCycle(ListBox2->entryAt(point));
}

void TForm1::ListBox2MouseUp(const QPoint& point) {
    session_.releaseOnCycle(ListBox2->entryAt(point));
}

void TForm1::ListBox2DblClick() { session_.removeCurrentSelectingNext(); }
void TForm1::SpinButton1UpClick() { session_.moveUp(); }
void TForm1::SpinButton1DownClick() { session_.moveDown(); }

void TForm1::Loadmapcycletxt1Click() {
    const CheckAround check(check_, session_, [this] { checkGameFolder(); });
    // Keeps the shown rotation until the file has been read.
    rotaplan::ui::showCommandOutcome(
        session_.reloadCycle(rotaplan::CycleReload::KeepListUntilRead));
}

void TForm1::Rescanmapsfolder1Click() {
    const CheckAround check(check_, session_, [this] { checkGameFolder(); });
    rotaplan::ui::showCommandOutcome(session_.rescanMapsFolder());
}

void TForm1::Changepath1Click() {
    const CheckAround check(check_, session_, [this] { checkGameFolder(); });
    // The check restarts on whatever folder the dialog leaves set.
    openGameFolderDialog(this, session_, false);
}
void TForm1::Exit1Click() { close(); }
void TForm1::About1Click() { openAboutBox(this); }

std::string TForm1::currentMapName() {
    // The focused list wins. With neither list focused, the maps list is used if it has a current
    // row, otherwise the rotation; so with focus on a button and no current map, the rotation is
    // asked.
    const ListBox* list = ListBox2->hasFocus() ? ListBox2 : ListBox1;
    if (!list->hasFocus() && !list->currentIndex().isValid())
        list = ListBox2;
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return {};
    rotaplan::EntryList& entries = list == ListBox1 ? session_.maps() : session_.cycle();
    // A rotation entry names its map with its first token, as the game library reads it.
    const std::string& text = entries.text(current.row());
    // Either way the name is copied, so it stays valid if the list changes.
    return list == ListBox1
               ? text
               : std::string(rotaplan::mapNameRead(rotaplan::LibraryTokens(text).next().text));
}

void TForm1::MapFacts1Click() {
    const std::string name = currentMapName();
    // There is nothing to show without a selected name or a game folder.
    if (name.empty() || session_.gamePath().empty())
        return;
    // Made on first use and kept; it reads through the window's folder opener.
    if (!mapFacts_)
        mapFacts_ = new rotaplan::ui::MapFactsWindow(*folders_, this);
    mapFacts_->showMap(session_.gamePath(), name);
    mapFacts_->show();
    mapFacts_->raise();
    mapFacts_->activateWindow();
}
