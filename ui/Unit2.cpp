/*
 * Builds and runs the game folder dialog: a folder tree, a combo box showing the chain of folders
 * above the current one, and a text field with the chosen path. Picking in the tree or the combo
 * box fills the field and keeps the other control in step, and a rename from the context menu
 * refreshes them. "Ок" passes the field's path, as bytes, to the session's applyChosenFolder under
 * a wait cursor, and closes the dialog only when showCommandOutcome returns true. One dialog is
 * kept in Form2 and reused, and showModally sets the session that Button1Click needs, so it must
 * run first.
 */
#include "ui/Unit2.h"

#include "core/editor/Session.h"
#include "core/folders/GameFolderSearch.h"
#include "ui/Application.h"
#include "ui/BranchLinesStyle.h"
#include "ui/ByteText.h"
#include "ui/DialogLayout.h"
#include "ui/FolderComboBox.h"
#include "ui/FolderTreeModel.h"
#include "ui/MessageBoxes.h"
#include "ui/SystemFolders.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

using rotaplan::ui::fittedLabel;
using rotaplan::ui::FolderNode;

QPointer<TForm2> Form2;

namespace {

// Makes a 75 by 25 button at the given place, with parent as its Qt owner so it is deleted with
// the dialog.
QPushButton* button(const QString& text, int left, int top, QWidget* parent) {
    auto* created = new QPushButton(text, parent);
    created->setGeometry(left, top, 75, 25);
    // Push buttons of a dialog take Enter wherever the focus is unless told otherwise.
    created->setAutoDefault(false);
    return created;
}

// Marks the time "Ок" works, for the dialog and on the pointer.
class BusyWhile {
public:
    // Sets the flag and the wait cursor, and the destructor undoes both, so they are undone even
    // when applyChosenFolder throws.
    explicit BusyWhile(bool& busy) : busy_(busy) {
        busy_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;
    ~BusyWhile() {
        QApplication::restoreOverrideCursor();
        busy_ = false;
    }

private:
    // Refers to the dialog's applying_ flag, so the guard must not outlive the dialog.
    bool& busy_;
};

} // namespace

// tree_ is declared before folders_, so the model is built over a tree that already exists; home_
// keeps the home root's path for the search of a game folder.
TForm2::TForm2(QWidget* mainWindow, const rotaplan::ui::FolderRoots& roots)
    : QDialog(mainWindow, rotaplan::ui::kFixedDialogFrame), tree_(roots),
      folders_(new rotaplan::ui::FolderTreeModel(tree_, this)), home_(roots.home.path.string()) {
    setWindowTitle(QStringLiteral("Путь..."));
    setFixedSize(393, 293);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 377, 241);
    Label1 = fittedLabel(QStringLiteral("Пожалуйста укажите путь к вашей папке 'cstrike':"), 16, 16,
                         this);

    ShellComboBox1 = new rotaplan::ui::FolderComboBox(*folders_, this);
    ShellComboBox1->setGeometry(16, 40, 361, 22);

    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setGeometry(16, 72, 361, 121);
    ShellTreeView1->setModel(folders_);
    ShellTreeView1->setHeaderHidden(true);
    // Long names scroll sideways instead of being cut short.
    ShellTreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ShellTreeView1->header()->setStretchLastSection(false);
    // The dialog is made the style's parent so that it deletes the style; setStyle does not take
    // ownership.
    auto* lines = new rotaplan::ui::BranchLinesStyle;
    lines->setParent(this);
    ShellTreeView1->setStyle(lines);
    ShellTreeView1->setRootIsDecorated(false);
    ShellTreeView1->setIndentation(19);
    // Renaming starts on a click on the folder that is already selected, or on the platform's edit
    // key, and not on a double click.
    ShellTreeView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                                    QAbstractItemView::EditKeyPressed);
    ShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);

    Label2 = fittedLabel(QStringLiteral("Выбранный путь:"), 16, 200, this);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(16, 216, 361, 21);
    Button1 = button(QStringLiteral("Ок"), 120, 260, this);
    CancelBtn = button(QStringLiteral("Отмена"), 199, 260, this);

    // Tab goes from the tree to the combo box, the field, "Отмена", then "Ок".
    setTabOrder(ShellTreeView1, ShellComboBox1);
    setTabOrder(ShellComboBox1, Edit1);
    setTabOrder(Edit1, CancelBtn);
    setTabOrder(CancelBtn, Button1);

    FolderMenu = new QMenu(this);
    Rename1 = FolderMenu->addAction(QStringLiteral("Переименовать"));
    // Each object name matches its field name, so findChild can find each control by that name.
    const std::pair<QObject*, const char*> names[] = {{Bevel1, "Bevel1"},
                                                      {Label1, "Label1"},
                                                      {ShellComboBox1, "ShellComboBox1"},
                                                      {ShellTreeView1, "ShellTreeView1"},
                                                      {Label2, "Label2"},
                                                      {Edit1, "Edit1"},
                                                      {Button1, "Button1"},
                                                      {CancelBtn, "CancelBtn"},
                                                      {FolderMenu, "FolderMenu"},
                                                      {Rename1, "Rename1"}};
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));

    rotaplan::ui::connectHandler(ShellTreeView1->selectionModel(),
                                 &QItemSelectionModel::currentChanged, this,
                                 &TForm2::ShellTreeView1Change);
    rotaplan::ui::connectHandler(ShellTreeView1, &QWidget::customContextMenuRequested, this,
                                 &TForm2::ShellTreeView1ContextPopup);
    // The popup has just made the right-clicked folder current, so the editing starts on that
    // folder.
    connect(Rename1, &QAction::triggered, this,
            [this] { ShellTreeView1->edit(ShellTreeView1->currentIndex()); });
    rotaplan::ui::connectHandler(folders_, &rotaplan::ui::FolderTreeModel::folderRenamed, this,
                                 &TForm2::FolderRenamed);
    rotaplan::ui::connectHandler(ShellComboBox1, &QComboBox::activated, this,
                                 &TForm2::ShellComboBox1Change);
    rotaplan::ui::connectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Leaves the root expanded and current; currentChanged is already connected, so this also
    // fills the field and the combo box.
    const QModelIndex desktop = folders_->indexOf(tree_.root());
    ShellTreeView1->expand(desktop);
    ShellTreeView1->setCurrentIndex(desktop);
    ShellTreeView1->setFocus();
}

// session_ is replaced on every showing, so "Ок" works on the session of the latest call. Only the
// first showing is placed, and only from start-up with no game path does it first look for a game
// folder; later showings keep their position and selection.
void TForm2::showModally(rotaplan::Session& session, bool fromStartup) {
    session_ = &session;
    if (!shownBefore_) {
        if (fromStartup && session.gamePath().empty())
            showFoundGameFolder();
        rotaplan::ui::placeFirstShowing(*this, parentWidget(), fromStartup);
        shownBefore_ = true;
    }
    exec();
}

void TForm2::reject() {
    if (!applying_)
        QDialog::reject();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // No default button: Enter clicks the button that has the focus, and nothing elsewhere.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        return;
    }
    // Esc and every other key go to QDialog, whose Esc handling calls the reject above, which
    // refuses while applying_ is set.
    QDialog::keyPressEvent(event);
}

// When the model gives no node for the index, the field and the combo box stay as they were.
void TForm2::ShellTreeView1Change(const QModelIndex& current) {
    if (const FolderNode* folder = folders_->node(current)) {
        showChosenFolder(*folder);
        showChainInComboBox(*folder);
    }
}

// A click on empty space shows no menu. Otherwise the folder under the pointer becomes current
// before the menu shows, and "Переименовать" is enabled only when the model flags that folder
// editable.
void TForm2::ShellTreeView1ContextPopup(const QPoint& position) {
    const QModelIndex folder = ShellTreeView1->indexAt(position);
    if (!folder.isValid())
        return;
    ShellTreeView1->setCurrentIndex(folder);
    Rename1->setEnabled(folders_->flags(folder).testFlag(Qt::ItemIsEditable));
    FolderMenu->popup(ShellTreeView1->viewport()->mapToGlobal(position));
}

// Shows the folder in the field, then selects it in the tree; when this changes the tree's current
// folder, ShellTreeView1Change rebuilds the combo box's chain as well.
void TForm2::ShellComboBox1Change(int index) {
    const FolderNode* folder = ShellComboBox1->folderAt(index);
    showChosenFolder(*folder);
    selectInTree(folders_->indexOf(*folder));
}

void TForm2::Button1Click() {
    // The scan of the click before handles the window's messages: a second one would start over.
    if (applying_)
        return;
    // The guard's scope ends before the outcome is shown, so the wait cursor is gone and applying_
    // is cleared before any message appears.
    rotaplan::CommandResult result;
    {
        const BusyWhile busy(applying_);
        result = session_->applyChosenFolder(folderText());
    }
    // On failure the dialog stays open with the same path, ready for another try.
    if (rotaplan::ui::showCommandOutcome(result))
        accept();
}

// When the renamed folder is the current one, both the field and the combo box are refreshed;
// otherwise only the combo box's chain is redrawn, and the field keeps its text.
void TForm2::FolderRenamed(const QModelIndex& folder) {
    const QModelIndex current = ShellTreeView1->currentIndex();
    if (folder == current)
        ShellTreeView1Change(current);
    else if (const FolderNode* chosen = folders_->node(current))
        showChainInComboBox(*chosen);
}

// Searches from the home folder; an empty result, or a path the model cannot reveal, leaves the
// tree at its root.
void TForm2::showFoundGameFolder() {
    const std::string found = rotaplan::findGameFolder(home_);
    const QModelIndex folder = found.empty() ? QModelIndex() : folders_->reveal(found);
    if (folder.isValid())
        selectInTree(folder);
}

// Expands every ancestor so that the folder can be seen, then makes it current and scrolls to it.
void TForm2::selectInTree(const QModelIndex& folder) {
    for (QModelIndex above = folder.parent(); above.isValid(); above = above.parent())
        ShellTreeView1->expand(above);
    ShellTreeView1->setCurrentIndex(folder);
    ShellTreeView1->scrollTo(folder);
}

// Keeps the raw bytes in chosenFolder_ and shows their display form, the same form that folderText
// compares the field against.
void TForm2::showChosenFolder(const FolderNode& folder) {
    chosenFolder_ = folder.folderPath();
    Edit1->setText(rotaplan::ui::displayText(chosenFolder_));
}

void TForm2::showChainInComboBox(const FolderNode& folder) {
    ShellComboBox1->showFolders(tree_.comboEntries(folder), folder);
}

// When the field still shows exactly the chosen folder's display text, the original bytes are
// returned, so a name that is not UTF-8 survives. Any edit makes the typed text, turned into
// bytes, the path; for example, picking a folder and then adding one character returns the typed
// text.
std::string TForm2::folderText() const {
    const QString text = Edit1->text();
    return text == rotaplan::ui::displayText(chosenFolder_) ? chosenFolder_
                                                            : rotaplan::ui::typedBytes(text);
}

// The first call builds the dialog over the system's folder roots, and later calls reuse it; since
// Form2 is a QPointer, it becomes empty if the dialog is deleted, and the next call builds a new
// one.
void openGameFolderDialog(QWidget* mainWindow, rotaplan::Session& session, bool fromStartup) {
    if (Form2.isNull())
        Form2 = new TForm2(mainWindow, rotaplan::ui::systemFolderRoots());
    Form2->showModally(session, fromStartup);
}
