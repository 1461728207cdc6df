/*
 * Tests MapCatalog, which fills an EntryList from a folder listing: each name loses its last four
 * bytes, names holding CR or LF are dropped, and entries are kept in collation order. rescan
 * empties the list first and selects the first entry; search adds to what is already there. A
 * ScanPump is asked whether it is due before each entry and once at the end. When it is due, its
 * callback can inspect the partly filled list, start another rescan or search, cancel, or destroy
 * the catalog, and the tests check the outcome of each. Every test starts with an empty temporary
 * maps folder.
 */
#include "core/editor/MapCatalog.h"
#include "core/editor/EntryList.h"
#include "core/folders/GameFiles.h"
#include "core/folders/LocalGameFolder.h"
#include "fs/AccessError.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/SampleGameFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::Lines;
using testing::TempDir;
using testing::thrownMessage;
using testing::writeBytes;

// Due every `every` entries; runs `onPump` (if any) when it is.
class CountingPump : public ScanPump {
public:
    explicit CountingPump(int every) : every_(every) {}
    // Counts every call and is due on each every_-th one; with every 3, calls 3, 6 and 9 are due.
    // An every_ of zero or less never makes the pump due.
    bool due() override { return every_ > 0 && ++asked_ % every_ == 0; }
    void pump() override {
        ++pumps;
        if (onPump)
            onPump();
    }

    // Lets a test act inside the scan, for example by starting a nested rescan or destroying the
    // catalog.
    std::function<void()> onPump;
    int pumps = 0;

private:
    int every_;
    int asked_ = 0;
};

// Collects the selected texts in row order, so the selection can be compared apart from the
// current row.
Lines selectedOf(const EntryList& list) {
    Lines selected;
    for (int i = 0; i < list.count(); ++i) {
        if (list.isSelected(i))
            selected.push_back(list.text(i));
    }
    return selected;
}

// Gives the expected order: Collation::less on the lowercased ASCII forms, with the original text
// passed alongside. stable_sort keeps names that compare equal in their input order.
Lines sortedCopy(Lines names) {
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return Collation::less(fs::lowerAscii(a), a, fs::lowerAscii(b), b);
    });
    return names;
}

class MapCatalogTest : public ::testing::Test {
protected:
    void makeFiles(const Lines& names) {
        for (const auto& name : names)
            writeBytes(maps + "/" + name, "");
    }

    TempDir dir;
    // scan is the same folder with a trailing slash, the form in which every listLocalFolder call
    // here receives a folder.
    const std::string maps = dir.file("maps");
    const std::string scan = maps + "/";
    EntryList list{ListStyle{true, true}};
    // Declared after list, so it is built after the list and destroyed before it.
    MapCatalog catalog{list};

    // The folder exists before each test, so the empty-folder cases list nothing rather than a
    // missing folder.
    void SetUp() override { stdfs::create_directory(maps); }
};

TEST_F(MapCatalogTest, ListsTheExampleFolderInOrderAndSelectsTheFirst) {
    std::string game = dir.copyExampleGameFolder();
    catalog.rescan(listLocalFolder(scanFolderPath(game), kMapMask));
    // The hidden file and the sub-folder named like a map are listed; README.txt and the map
    // inside the sub-folder are not.
    EXPECT_EQ(list.entries(), testing::kSampleMapNames);
    EXPECT_EQ(selectedOf(list), Lines{".secret_base"});
    EXPECT_EQ(list.currentIndex(), 0);
}

TEST_F(MapCatalogTest, NamesLoseTheirLastFourBytesWhateverTheyAre) {
    // "not_a_map.txt", "bsp" and "a.bspx" fail the mask. The rest are cut by length and not by
    // matching the suffix, so "Mixed.BsP" gives "Mixed" and ".bsp" gives "".
    makeFiles({"x.bsp", "ARENA2.BSP", ".bsp", " lead .bsp", "trail .bsp", "Mixed.BsP",
               "\xC3\xA9t\xC3\xA9.bsp", "dots.in.name.bsp", "not_a_map.txt", "bsp", "a.bspx"});
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    // The empty name sorts first. The UTF-8 name sorts after "x" because its first byte is above
    // every ASCII letter.
    Lines expected = {"",      " lead ", "ARENA2", "dots.in.name",
                      "Mixed", "trail ", "x",      "\xC3\xA9t\xC3\xA9"};
#ifdef _WIN32
    // Windows matches the mask against the short name too: "a.bspx" is also "A~1.BSP".
    expected.insert(expected.begin() + 2, "a.");
#endif
    EXPECT_EQ(list.entries(), expected);
}

TEST_F(MapCatalogTest, NamesWithALineBreakAreLeftOut) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names hold no control characters";
#endif
    // Each would come back from mapcycle.txt as two entries after a save.
    makeFiles({"line\nbreak.bsp", "cr\rname.bsp", "crlf\r\n.bsp", "\n.bsp", "plain.bsp",
               "tab\tname.bsp"});
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(list.entries(), (Lines{"plain", "tab\tname"}));
}

TEST_F(MapCatalogTest, NamesOfFourBytesOrFewerGiveAnEmptyEntry) {
    // The mask "*" lists every file. "a" through "abcd" have four bytes or fewer and each gives
    // "", while "abcde" gives "a" and "abcdef" gives "ab".
    makeFiles({"a", "ab", "abc", "abcd", "abcde", "abcdef"});
    catalog.search(listLocalFolder(scan, "*"));
    EXPECT_EQ(list.entries(), (Lines{"", "", "", "", "a", "ab"}));
}

TEST_F(MapCatalogTest, DotAndDotDotAreSkipped) {
    makeFiles({"abcde.x"});
    catalog.rescan(listLocalFolder(scan, "*"));
    // "abcde.x" has seven bytes; dropping four leaves "abc". "." and ".." add nothing even though
    // "*" matches them.
    EXPECT_EQ(list.entries(), Lines{"abc"});
}

TEST_F(MapCatalogTest, HiddenFilesAndSubFoldersAreListedButNotWhatTheyHold) {
    makeFiles({".hidden.bsp"});
    // A folder whose name matches the mask is listed as "test", but neither it nor "sub" is
    // searched inside.
    stdfs::create_directory(maps + "/test.bsp");
    stdfs::create_directory(maps + "/sub");
    writeBytes(maps + "/sub/inner.bsp", "");
    writeBytes(maps + "/test.bsp/nested.bsp", "");
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(list.entries(), (Lines{".hidden", "test"}));
}

TEST_F(MapCatalogTest, TheOrderDoesNotDependOnTheFileSystem) {
    makeFiles({"b.bsp", "A.bsp", "c.bsp"});
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(list.entries(), (Lines{"A", "b", "c"}));
}

TEST_F(MapCatalogTest, ManyNamesComeOutSortedHoweverOftenThePumpRuns) {
    // The fixed seed makes the names repeatable, and the "_" plus index suffix keeps all 600 of
    // them distinct.
    std::mt19937 random(7);
    Lines names;
    const char alphabet[] = "abcXYZ_-019";
    for (int i = 0; i < 600; ++i) {
        std::string name;
        for (int k = 0; k < 1 + static_cast<int>(random() % 6); ++k)
            name.push_back(alphabet[random() % (sizeof alphabet - 1)]);
        name += "_" + std::to_string(i);
        names.push_back(name);
    }
    std::shuffle(names.begin(), names.end(), random);
    Lines files;
    for (const auto& n : names)
        files.push_back(n + ".bsp");
    makeFiles(files);
    const Lines expected = sortedCopy(names);

    // 0 never pumps. Due is asked 601 times, so every 7 gives 85 pumps and both 600 and 601 give
    // exactly one, at the boundary.
    for (int every : {0, 1, 2, 7, 100, 599, 600, 601}) {
        CountingPump pump(every);
        catalog.setPump(&pump);
        catalog.rescan(listLocalFolder(scan, "*.bsp"));
        EXPECT_EQ(list.entries(), expected) << "pump every " << every;
        EXPECT_EQ(selectedOf(list), Lines{expected.front()});
        if (every > 0) {
            EXPECT_EQ(pump.pumps, 601 / every) << every; // asked before each entry and at the end
        }
    }
    // Detaches the last pump, which is destroyed at the end of its loop pass.
    catalog.setPump(nullptr);
}

TEST_F(MapCatalogTest, NamesShowWhileTheScanRuns) {
    Lines names;
    for (int i = 0; i < 20; ++i)
        names.push_back("m" + std::to_string(100 + i) + ".bsp");
    makeFiles(names);
    CountingPump pump(3);
    std::vector<int> counts;
    // At each pump the list already holds the names found so far, in order. The names are placed
    // as they arrive rather than sorted at the end.
    pump.onPump = [&] {
        counts.push_back(list.count());
        Lines shown = list.entries();
        EXPECT_EQ(shown, sortedCopy(shown));
    };
    catalog.setPump(&pump);
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    catalog.setPump(nullptr);
    // The names found before each pump are in the list when it runs.
    ASSERT_EQ(counts.size(), 7u);
    for (std::size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], static_cast<int>(3 * i + 2)) << i;
    EXPECT_EQ(list.count(), 20);
}

TEST_F(MapCatalogTest, DuplicatesStandSideBySide) {
#ifdef _WIN32
    GTEST_SKIP() << "names that differ only in case are one file on Windows";
#endif
    // Names that differ only in case are all kept. They compare equal when lowercased and then
    // fall back to their original bytes, putting "DUP" before "Dup" before "dup".
    makeFiles({"Dup.bsp", "dup.bsp", "DUP.BSP", "a.bsp"});
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(list.entries(), (Lines{"a", "DUP", "Dup", "dup"}));
}

TEST_F(MapCatalogTest, SearchingTwiceListsEveryNameTwiceSideBySide) {
    makeFiles({"b.bsp", "a.bsp", "C.bsp"});
    // The second search merges its names into the first one's, keeping collation order.
    catalog.search(listLocalFolder(scan, "*.bsp"));
    catalog.search(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(list.entries(), (Lines{"a", "a", "b", "b", "C", "C"}));
    // A rescan never does: it empties the list first.
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(list.entries(), (Lines{"a", "b", "C"}));
}

TEST_F(MapCatalogTest, ARescanSelectsExactlyTheFirstEntry) {
    makeFiles({"b.bsp", "a.bsp", "c.bsp"});
    // The earlier selection on rows 1 and 2 must not survive the rescan.
    list.appendBatch({"x", "y", "z"});
    list.setSelected(1, true);
    list.setSelected(2, true);
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(selectedOf(list), Lines{"a"});
    EXPECT_EQ(list.currentIndex(), 0);
}

TEST_F(MapCatalogTest, NothingToListIsNoError) {
    list.appendBatch({"old"});
    list.setCurrent(0);
    catalog.rescan(listLocalFolder(scan, "*.bsp")); // empty folder
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentIndex(), -1);

    makeFiles({"readme.txt"});
    catalog.rescan(listLocalFolder(scan, "*.bsp")); // no match
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentIndex(), -1);

    // A missing folder is no error either, and the list is still emptied.
    catalog.rescan(listLocalFolder(dir.file("missing/"), "*.bsp")); // no folder
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentIndex(), -1);
}

TEST_F(MapCatalogTest, AFullListKeepsTheNamesAddedAndSelectsNothing) {
    makeFiles({"a.bsp", "b.bsp", "c.bsp", "d.bsp", "e.bsp"});
    for (int every : {0, 1, 2}) {
        CountingPump pump(every);
        catalog.setPump(&pump);
        // The capacity is raised before the refill so that the limit of 3 from the last pass does
        // not block it. It is then lowered to 3, so the rescan fills the list and throws on the
        // fourth name.
        list.setCapacity(1000);
        list.clear();
        list.appendBatch({"old"});
        list.setCurrent(0);
        list.setCapacity(3);
        EXPECT_EQ(thrownMessage([&] { catalog.rescan(listLocalFolder(scan, "*.bsp")); }),
                  "Unable to insert a line");
        // The names inserted before the failure stay, in order, and nothing is current or
        // selected.
        EXPECT_EQ(list.count(), 3) << every;
        EXPECT_EQ(list.entries(), sortedCopy(list.entries()));
        EXPECT_EQ(list.currentIndex(), -1);
        EXPECT_TRUE(selectedOf(list).empty());
    }
    catalog.setPump(nullptr);
}

TEST_F(MapCatalogTest, ARescanStartedInsideThePumpSupersedesTheRunningOne) {
    makeFiles({"a.bsp", "b.bsp", "c.bsp", "d.bsp", "e.bsp", "f.bsp"});
    CountingPump pump(2);
    bool nested = false;
    // The nested flag limits this to one inner rescan. The result equals a single rescan, so the
    // outer scan adds nothing once the inner one has finished.
    pump.onPump = [&] {
        if (!nested) {
            nested = true;
            catalog.rescan(listLocalFolder(scan, "*.bsp"));
        }
    };
    catalog.setPump(&pump);
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    catalog.setPump(nullptr);
    EXPECT_TRUE(nested);
    EXPECT_EQ(list.entries(), (Lines{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(selectedOf(list), Lines{"a"});
}

TEST_F(MapCatalogTest, ARescanOfAnotherFolderInsideThePumpLeavesOnlyItsNames) {
    makeFiles({"a.bsp", "b.bsp", "c.bsp", "d.bsp"});
    stdfs::create_directory(dir.file("other"));
    writeBytes(dir.file("other/z.bsp"), "");
    writeBytes(dir.file("other/y.bsp"), "");
    CountingPump pump(1);
    pump.onPump = [&] {
        // Clearing the callback first keeps the inner rescan's own pumps from recursing. The outer
        // scan's names are dropped, leaving only the other folder's names, with "y" selected.
        pump.onPump = nullptr;
        catalog.rescan(listLocalFolder(dir.file("other/"), "*.bsp"));
    };
    catalog.setPump(&pump);
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    catalog.setPump(nullptr);
    EXPECT_EQ(list.entries(), (Lines{"y", "z"}));
    EXPECT_EQ(selectedOf(list), Lines{"y"});
}

TEST_F(MapCatalogTest, ASearchInsideThePumpDoesNotStopTheRunningScan) {
    // Only a rescan supersedes; a plain Search inside adds its names to what is there.
    makeFiles({"a.bsp", "b.bsp", "c.bsp"});
    CountingPump pump(2);
    pump.onPump = [&] {
        pump.onPump = nullptr;
        // The pump is detached for the nested search so that it runs unpumped, and is then
        // restored for the outer scan. The outer scan goes on, and both sets of names stand side
        // by side.
        catalog.setPump(nullptr);
        catalog.search(listLocalFolder(scan, "*.bsp"));
        catalog.setPump(&pump);
    };
    catalog.setPump(&pump);
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    catalog.setPump(nullptr);
    EXPECT_EQ(list.entries(), (Lines{"a", "a", "b", "b", "c", "c"}));
}

TEST_F(MapCatalogTest, CancelInsideThePumpEndsTheScanWithTheNamesSoFar) {
    makeFiles({"a.bsp", "b.bsp", "c.bsp", "d.bsp"});
    CountingPump pump(3);
    // The third ask comes before the third entry, so the cancelled scan keeps two names and
    // selects nothing.
    pump.onPump = [&] { catalog.cancel(); };
    catalog.setPump(&pump);
    catalog.rescan(listLocalFolder(scan, "*.bsp"));
    catalog.setPump(nullptr);
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(selectedOf(list).empty());
}

TEST_F(MapCatalogTest, ACatalogDestroyedInsideThePumpEndsTheScanSafely) {
    makeFiles({"a.bsp", "b.bsp", "c.bsp", "d.bsp"});
    // The window that owns both the list and the catalog goes away in the middle of the scan.
    struct Window {
        EntryList maps{ListStyle{true, true}};
        MapCatalog catalog{maps};
    };
    auto window = std::make_unique<Window>();
    CountingPump pump(2);
    // Destroying the window frees both the list and the catalog. A single pump shows that the scan
    // did no further work, and the rescan call still returns normally.
    pump.onPump = [&] { window.reset(); };
    window->catalog.setPump(&pump);
    window->catalog.rescan(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(pump.pumps, 1);

    // The catalog alone goes, the list stays.
    auto alone = std::make_unique<MapCatalog>(list);
    CountingPump second(3);
    // With only the catalog gone, the list keeps the two names found before the third ask and has
    // no selection.
    second.onPump = [&] { alone.reset(); };
    alone->setPump(&second);
    alone->rescan(listLocalFolder(scan, "*.bsp"));
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(selectedOf(list).empty());
}

} // namespace
} // namespace rotaplan
