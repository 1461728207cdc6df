/*
 * Tests the lazily read folder tree that the game-folder dialog browses, and the Qt item model
 * over it, on a throwaway SampleFolders set. FolderTree is built from the sample's roots (desktop,
 * home and drives) and reads only the desktop's children up front. Other nodes get children only
 * when readSubFolders' result is passed to adoptSubFolders. The fixture's at() does that read for
 * each node on its way down. FolderTreeModel wraps the same tree: fetchMore does the read, reveal
 * inserts hidden folders on demand, and setData renames on disk through the tree. The last test
 * runs QAbstractItemModelTester over fetches, renames and reveals.
 */
#include "ui/FolderTree.h"
#include "tests/ui/SampleFolders.h"
#include "ui/FolderTreeModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rotaplan::ui {
namespace {

namespace stdfs = std::filesystem;
using Names = std::vector<std::string>;

// Names come in the node's child order, so comparisons check ordering as well as membership.
Names childNames(const FolderNode& node) {
    Names names;
    for (const auto& child : node.children())
        names.push_back(child->name());
    return names;
}

// Each test gets a new sample and a tree made from its roots. sample is declared before tree so it
// is built first, because members are initialised in declaration order.
class FolderTreeTest : public ::testing::Test {
protected:
    // The node reached by the names from the desktop down, read like every folder on the way.
    FolderNode& at(const std::vector<std::string_view>& names) {
        // Walks from the desktop, one name per level. The inner loop scans every child, so if
        // names repeat the last match wins. A missing name throws, and the test fails with the
        // name in the message.
        FolderNode* node = &tree.root();
        for (std::string_view name : names) {
            FolderNode* next = nullptr;
            for (const auto& child : read(*node).children())
                next = child->name() == name ? child.get() : next;
            if (next == nullptr)
                throw std::runtime_error("no folder " + std::string(name));
            node = next;
        }
        return read(*node);
    }

    // Reads a node's sub-folders only once. A node already read keeps its children even if the
    // disk has changed since, which the Notes case in the rename test depends on.
    FolderNode& read(FolderNode& node) {
        if (!node.childrenRead())
            tree.adoptSubFolders(node, tree.readSubFolders(node));
        return node;
    }

    testing::SampleFolders sample;
    FolderTree tree{sample.roots()};
};

TEST_F(FolderTreeTest, ShowsTheDesktopsFoldersTheHomeFolderAndTheComputersDrives) {
    // The desktop's children are read when the tree is built, before any fetch.
    EXPECT_TRUE(tree.root().childrenRead());
    EXPECT_EQ(tree.root().name(), "Desktop");
    // The places come first, home as "user" and then "Computer", followed by the desktop's own
    // folders in name order.
    EXPECT_EQ(childNames(tree.root()), (Names{"user", "Computer", "Maps", "Notes"}));
    // "data" is the drive whose path is sample.dir, as the path test shows.
    EXPECT_EQ(childNames(at({"Computer"})), (Names{"/", "data"}));
    EXPECT_EQ(childNames(at({"Maps"})), (Names{"Asia", "Europe"}));
    EXPECT_EQ(childNames(at({"Computer", "data"})), (Names{"cstrike", "Desktop", "home"}));

    // With the desktop set to the home folder, there is no separate home entry. The home folder's
    // visible sub-folder "docs" follows Computer, and the hidden ".config" is left out.
    FolderRoots noDesktop = sample.roots();
    noDesktop.desktop = noDesktop.home;
    EXPECT_EQ(childNames(FolderTree(noDesktop).root()), (Names{"Computer", "docs"}));
}

TEST_F(FolderTreeTest, FolderPathIsTheFullPathWithoutTrailingSeparatorOrTheComputersName) {
    // The root's path is the desktop folder. "Computer" is no folder, so its path is its name. "/"
    // keeps its separator because that separator is the whole path.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{}, sample.path("Desktop")},
        {{"user"}, sample.path("home")},
        {{"Maps", "Europe"}, sample.path("Desktop/Maps/Europe")},
        {{"Computer"}, "Computer"},
        {{"Computer", "/"}, "/"},
        {{"Computer", "data"}, sample.dir.str()},
        {{"Computer", "data", "cstrike"}, sample.gameFolder},
    };
    for (const auto& [names, expected] : cases)
        EXPECT_EQ(at(names).folderPath(), expected);
}

TEST_F(FolderTreeTest, RenameChangesTheFolderOnDiskAndTheNodeOnlyWhenItSucceeds) {
    FolderNode& asia = at({"Maps", "Asia"});
    // Refused names are a sibling's name, the empty name, the two dot names and a name with a
    // separator. Each refusal leaves the node's name as it was.
    for (const char* refused : {"Europe", "", ".", "..", "Europe/Asia"}) {
        EXPECT_FALSE(tree.rename(asia, refused)) << refused;
        EXPECT_EQ(asia.name(), "Asia");
    }
    // Asia is still in place and Europe still empty, so "Europe/Asia" moved nothing.
    EXPECT_TRUE(stdfs::is_directory(sample.path("Desktop/Maps/Asia")));
    EXPECT_TRUE(stdfs::is_empty(sample.path("Desktop/Maps/Europe")));

    // The desktop, the home place, Computer and a drive cannot be renamed.
    for (FolderNode* place :
         {&tree.root(), &at({"user"}), &at({"Computer"}), &at({"Computer", "data"})})
        EXPECT_FALSE(tree.rename(*place, "renamed")) << place->name();

    // Notes is deleted behind the tree's back. The desktop's children were read only once, so the
    // node is still there, but renaming fails and the name stays.
    stdfs::remove(sample.path("Desktop/Notes"));
    EXPECT_FALSE(tree.rename(at({"Notes"}), "Memos"));
    EXPECT_EQ(at({"Notes"}).name(), "Notes");

    // A renamed folder's sub-folders follow it.
    FolderNode& europe = at({"Maps", "Europe"});
    // Renamed to Karten, the node sits at row 2, after the two places and before Notes.
    ASSERT_TRUE(tree.rename(at({"Maps"}), "Karten"));
    EXPECT_EQ(at({"Karten"}).row(), 2);
    EXPECT_TRUE(stdfs::is_directory(sample.path("Desktop/Karten/Europe")));
    EXPECT_FALSE(stdfs::exists(sample.path("Desktop/Maps")));
    // The Europe node obtained before the rename is the same object afterwards and reports the
    // path under the new name.
    EXPECT_EQ(europe.folderPath(), sample.path("Desktop/Karten/Europe"));
}

TEST_F(FolderTreeTest, ComboBoxListsTheDesktopItsFoldersTheDrivesAndTheChainToTheChosenFolder) {
    // Records each combo-box entry's name and depth so the list's shape can be compared as a
    // whole.
    auto entries = [this](const FolderNode& current) {
        std::vector<std::pair<std::string, int>> shown;
        for (const FolderNode* entry : tree.comboEntries(current))
            shown.emplace_back(entry->name(), entry->depth());
        return shown;
    };
    using Shown = std::vector<std::pair<std::string, int>>;
    // For the desktop, or a folder directly on it, the list is the desktop at depth 0, its
    // children at depth 1 and the drives at depth 2 under Computer.
    const Shown base = {{"Desktop", 0}, {"user", 1}, {"Computer", 1}, {"/", 2},
                        {"data", 2},    {"Maps", 1}, {"Notes", 1}};
    EXPECT_EQ(entries(tree.root()), base);
    EXPECT_EQ(entries(at({"Notes"})), base);
    // Europe is inserted right after its parent Maps, at depth 2.
    EXPECT_EQ(entries(at({"Maps", "Europe"})), (Shown{{"Desktop", 0},
                                                      {"user", 1},
                                                      {"Computer", 1},
                                                      {"/", 2},
                                                      {"data", 2},
                                                      {"Maps", 1},
                                                      {"Europe", 2},
                                                      {"Notes", 1}}));
    // A folder on a drive brings its whole chain: cstrike at depth 3 and maps at depth 4 are
    // inserted after the drive data.
    EXPECT_EQ(entries(at({"Computer", "data", "cstrike", "maps"})), (Shown{{"Desktop", 0},
                                                                           {"user", 1},
                                                                           {"Computer", 1},
                                                                           {"/", 2},
                                                                           {"data", 2},
                                                                           {"cstrike", 3},
                                                                           {"maps", 4},
                                                                           {"Maps", 1},
                                                                           {"Notes", 1}}));
}

class FolderTreeModelTest : public FolderTreeTest {
protected:
    // Reads the chain through at() first, so indexOf is given a node that is already in the tree.
    QModelIndex indexAt(const std::vector<std::string_view>& names) {
        return model.indexOf(at(names));
    }

    FolderTreeModel model{tree};
};

TEST_F(FolderTreeModelTest, FetchesSubFoldersOnceAndDropsTheExpandButtonOfAnEmptyFolder) {
    // The model's only top-level row is the desktop. Its four children are already read, so
    // rowCount needs no fetch.
    const QModelIndex desktop = model.index(0, 0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(desktop.data().toString(), QStringLiteral("Desktop"));
    EXPECT_EQ(model.rowCount(desktop), 4);

    const QModelIndex maps = model.index(2, 0, desktop);
    // Unread, Maps reports children so that a view draws an expand button, yet it has no rows
    // until they are fetched.
    EXPECT_TRUE(model.hasChildren(maps));
    EXPECT_EQ(model.rowCount(maps), 0);
    ASSERT_TRUE(model.canFetchMore(maps));
    model.fetchMore(maps);
    EXPECT_EQ(model.rowCount(maps), 2);
    EXPECT_EQ(model.index(1, 0, maps).data().toString(), QStringLiteral("Europe"));
    EXPECT_EQ(model.parent(model.index(1, 0, maps)), maps);

    // A folder made after the fetch is not seen: once a node is read, canFetchMore is false and
    // its rows stay as they were.
    stdfs::create_directory(sample.path("Desktop/Maps/Africa"));
    EXPECT_FALSE(model.canFetchMore(maps));
    EXPECT_EQ(model.rowCount(maps), 2);

    const QModelIndex asia = model.index(0, 0, maps);
    // Asia is empty on disk. Before its fetch it still reports children, and only the fetch finds
    // none, which drops the expand button.
    EXPECT_TRUE(model.hasChildren(asia));
    model.fetchMore(asia);
    EXPECT_FALSE(model.hasChildren(asia));
}

TEST_F(FolderTreeModelTest, RenamesFoldersButNoPlace) {
    const QModelIndex europe = indexAt({"Maps", "Europe"});
    QSignalSpy renamed(&model, &FolderTreeModel::folderRenamed);
    EXPECT_TRUE(model.flags(europe).testFlag(Qt::ItemIsEditable));
    // Europe cannot take its sibling's name Asia, and its display text stays unchanged.
    EXPECT_FALSE(model.setData(europe, QStringLiteral("Asia")));
    EXPECT_EQ(europe.data().toString(), QStringLiteral("Europe"));
    // A free name renames the folder on disk, updates the shown text and emits folderRenamed
    // exactly once.
    EXPECT_TRUE(model.setData(europe, QStringLiteral("Europa")));
    EXPECT_EQ(europe.data().toString(), QStringLiteral("Europa"));
    EXPECT_TRUE(stdfs::is_directory(sample.path("Desktop/Maps/Europa")));
    EXPECT_EQ(renamed.count(), 1);

    // The desktop, the two places and a drive are not editable, so a view offers no in-place
    // rename on them.
    for (const QModelIndex& place :
         {model.index(0, 0), indexAt({"user"}), indexAt({"Computer"}), indexAt({"Computer", "/"})})
        EXPECT_FALSE(model.flags(place).testFlag(Qt::ItemIsEditable));
}

// A hidden folder is left out of the tree until a folder inside it is shown.
TEST_F(FolderTreeModelTest, RevealsAFolderAlongItsChainFromTheNearestPlaceHiddenFoldersIncluded) {
    struct Case {
        const char* name;
        std::string folder;
        // The chain is given from the desktop down. An empty chain means reveal must return an
        // invalid index.
        std::vector<std::string_view> chain; // from the desktop down; empty: not revealed
    };
    // Missing folders, files and relative paths cannot be revealed. The others pass through hidden
    // folders, sit on the desktop, lie under a drive, or are a place itself.
    const Case cases[] = {
        {"ThroughAHiddenFolder", sample.path("home/.config/steam"), {"user", ".config", "steam"}},
        {"HiddenOnTheDesktop", sample.path("Desktop/.trash"), {".trash"}},
        {"OnADrive", sample.path("cstrike/maps"), {"Computer", "data", "cstrike", "maps"}},
        {"APlaceItself", sample.path("home"), {"user"}},
        {"Missing", sample.path("home/.config/none"), {}},
        {"AFile", sample.path("Desktop/readme.txt"), {}},
        {"Relative", "home/docs", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex revealed = model.reveal(c.folder);
        if (c.chain.empty()) {
            EXPECT_FALSE(revealed.isValid());
            continue;
        }
        ASSERT_TRUE(revealed.isValid());
        // The revealed node is the same object that at() reaches, so reveal inserts into the
        // shared tree, not a copy.
        EXPECT_EQ(model.node(revealed), &at(c.chain));
        EXPECT_EQ(model.node(revealed)->folderPath(), c.folder);
    }
    // Revealing steam has inserted the hidden .config into home's children, ahead of docs.
    EXPECT_EQ(childNames(at({"user"})), (Names{".config", "docs"}));
    // The desktop's places stay first, and every node knows its row.
    const Names desktop = childNames(tree.root());
    EXPECT_EQ(Names(desktop.begin(), desktop.begin() + 2), (Names{"user", "Computer"}));
    // .trash appears once even though it is part of the case list only once. Its insertion keeps
    // the places first.
    EXPECT_EQ(std::count(desktop.begin(), desktop.end(), ".trash"), 1);
    // Every node's row() matches its position after the insertions.
    for (std::size_t row = 0; row < tree.root().children().size(); ++row)
        EXPECT_EQ(tree.root().children()[row]->row(), static_cast<int>(row));
}

// The tester fetches every folder it can reach: the drive "/" is left out.
TEST(FolderTreeModelTester, FindsNoFaultWhileFoldersAreFetchedAndRenamed) {
    // Built without the fixture, because its roots must be changed before the tree is made.
    testing::SampleFolders sample;
    FolderRoots roots = sample.roots();
    // Drops the first drive, "/", so that the tester's walk over every reachable folder stays
    // inside the sample.
    roots.drives.erase(roots.drives.begin());
    FolderTree tree(roots);
    FolderTreeModel model(tree);
    // Fatal mode stops the test at the tester's first finding about the model's signals or
    // structure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    const QModelIndex maps = model.index(2, 0, model.index(0, 0));
    ASSERT_EQ(maps.data().toString(), QStringLiteral("Maps"));
    // The first rename in Maps succeeds. The second asks for a name that is now taken in the same
    // folder and is refused, while the tester checks each change.
    EXPECT_TRUE(model.setData(model.index(0, 0, maps), QStringLiteral("Oceania")));
    EXPECT_FALSE(model.setData(model.index(1, 0, maps), QStringLiteral("Oceania")));
    EXPECT_TRUE(model.reveal(sample.path("Desktop/.trash")).isValid());
    EXPECT_TRUE(model.reveal(sample.path("home/.config/steam")).isValid());
}

} // namespace
} // namespace rotaplan::ui
