/*
 * Tests the cycle file's byte format, both through splitCycleText and joinCycleText and through
 * loading and saving an EntryList on disk. A load splits at CR, LF and CRLF, stops at the first
 * NUL and makes the first entry current; a save writes each entry followed by CRLF. Errors throw
 * with the absolute path and the system's error text, and a load that cannot open its file leaves
 * the list as it was. The last tests have another process hold the file open to check which share
 * modes a load and a save accept.
 */
#include "core/rotation/CycleFile.h"
#include "core/editor/EntryList.h"
#include "fs/AccessError.h"
#include "fs/FileSystem.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/SystemErrors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::FileHeldOpen;
using testing::HeldFor;
using testing::kIsAFolder;
using testing::kNoSuchFile;
using testing::kNoSuchFolder;
using testing::Lines;
using testing::readBytes;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::writeBytes;

using namespace std::string_literals;

using testing::folderNames;
using testing::thrownMessage;

// --- The loader's byte cases ---

struct LoadCase {
    const char* name;
    std::string bytes;
    Lines entries;
};

// Each case runs both through splitCycleText and through a real file load, so the two must split
// alike. A break at the very end adds no entry, while a break alone makes one empty entry.
const LoadCase kLoadCases[] = {
    {"EmptyFile", "", {}},
    {"OnlyCrLf", "\r\n", {""}},
    {"OnlyCr", "\r", {""}},
    {"OnlyLf", "\n", {""}},
    {"TwoLines", "a\r\nb", {"a", "b"}},
    {"BreakAtTheEndAddsNoEntry", "a\r\nb\r\n", {"a", "b"}},
    {"LoneLfAndLoneCr", "a\nb\rc", {"a", "b", "c"}},
    {"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
    {"TwoCrLfGiveAnEmptyEntry", "a\r\n\r\nb", {"a", "", "b"}},
    {"TwoCrGiveAnEmptyEntry", "a\r\rb", {"a", "", "b"}},
    {"CrLfLfGiveAnEmptyEntry", "a\r\n\nb", {"a", "", "b"}},
    {"NulEndsTheText", "a\r\nb\0c\r\nd"s, {"a", "b"}},
    {"NulAfterABreak", "a\r\n\0b"s, {"a"}},
    {"LeadingNulGivesNothing", "\0abc\r\n"s, {}},
    {"NothingIsTrimmed", " a \t\r\n\tb ", {" a \t", "\tb "}},
    {"DuplicatesStay", "x\nx\r\nx", {"x", "x", "x"}},
    {"ByteOrderMarkIsPartOfTheFirstEntry",
     "\xEF\xBB\xBF"
     "de_dust\r\nb",
     {"\xEF\xBB\xBF"
      "de_dust",
      "b"}},
    {"EndOfFileMarkIsAnOrdinaryByte", "a\x1a\r\n\x1a", {"a\x1a", "\x1a"}},
    {"HighBytesStayAsTheyAre", "\xFF\xFE\xC3\xA9\r\n", {"\xFF\xFE\xC3\xA9"}},
    {"LineWithoutBreak", "a", {"a"}},
    {"OnlyBreaks", "\n\n\r\n\r", {"", "", "", ""}},
};

TEST(LoadBytes, SplitsAtEveryLineBreakAndStopsAtTheFirstNul) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitCycleText(c.bytes), c.entries);

        TempDir dir;
        writeBytes(dir.file("mapcycle.txt"), c.bytes);
        EntryList cycle;
        testing::loadCycleFile(cycle, dir.file("mapcycle.txt"));
        EXPECT_EQ(cycle.entries(), c.entries);
        // A load with no entries leaves no current entry, -1; any other load makes entry 0
        // current.
        EXPECT_EQ(cycle.currentIndex(), c.entries.empty() ? -1 : 0);
    }
}

// --- The save format ---

struct SaveCase {
    const char* name;
    Lines entries;
    std::string bytes;
};

// Each entry carries its own CRLF, so an empty list is zero bytes and a single empty entry is one
// CRLF.
const SaveCase kSaveCases[] = {
    {"EmptyListGivesZeroBytes", {}, ""},
    {"OneEmptyEntry", {""}, "\r\n"},
    {"EmptyEntryBetween", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    {"BlanksKept", {" x\t", "\ty "}, " x\t\r\n\ty \r\n"},
    {"ByteOrderMarkWrittenBack",
     {"\xEF\xBB\xBF"
      "a",
      "b"},
     "\xEF\xBB\xBF"
     "a\r\nb\r\n"},
    {"HighBytes", {"\xFF\xC3\xA9"}, "\xFF\xC3\xA9\r\n"},
};

TEST(SaveBytes, WritesCrLfAfterEveryEntry) {
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joinCycleText(c.entries), c.bytes);

        TempDir dir;
        EntryList cycle;
        cycle.appendBatch(c.entries);
        testing::saveCycleFile(cycle, dir.file("mapcycle.txt"));
        EXPECT_EQ(readBytes(dir.file("mapcycle.txt")), c.bytes);

        EntryList back;
        testing::loadCycleFile(back, dir.file("mapcycle.txt"));
        // Reloading what was saved gives the same entries back, empty ones included.
        EXPECT_EQ(back.entries(), c.entries);
    }
}

class CycleFileTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
};

TEST_F(CycleFileTest, LoadThenSaveNormalisesBreaksAndDropsEverythingFromTheFirstNul) {
    writeBytes(path, "a\nb\rc\r\n\n d \n\r\xEF\xBB\xBF\0tail\r\n"s);
    EntryList cycle;
    testing::loadCycleFile(cycle, path);
    testing::saveCycleFile(cycle, path);
    // The load read a, b, c, an empty line from the second LF, ' d ', an empty line from LF then
    // CR, and the mark alone; the NUL and 'tail' are dropped.
    EXPECT_EQ(readBytes(path), "a\r\nb\r\nc\r\n\r\n d \r\n\r\n\xEF\xBB\xBF\r\n");
}

TEST_F(CycleFileTest, SaveLeavesTheListAndItsCurrentEntryAlone) {
    EntryList cycle;
    cycle.appendBatch({"a", "b"});
    cycle.setCurrent(1);
    testing::saveCycleFile(cycle, path);
    EXPECT_EQ(cycle.entries(), (Lines{"a", "b"}));
    EXPECT_EQ(cycle.currentIndex(), 1);
}

TEST_F(CycleFileTest, SavingAnEmptyListTruncatesAnExistingFile) {
    writeBytes(path, "a\r\nb\r\n");
    // An empty list still rewrites the file, so no old bytes survive.
    testing::saveCycleFile(EntryList(), path);
    EXPECT_EQ(readBytes(path), "");
}

TEST_F(CycleFileTest, LoadReplacesEntriesAndMakesTheFirstCurrent) {
    writeBytes(path, "x\r\ny\r\n");
    EntryList cycle;
    cycle.appendBatch({"old1", "old2", "old3"});
    cycle.setCurrent(2);
    testing::loadCycleFile(cycle, path);
    EXPECT_EQ(cycle.entries(), (Lines{"x", "y"}));
    EXPECT_EQ(cycle.currentIndex(), 0);

    writeBytes(path, "");
    testing::loadCycleFile(cycle, path);
    EXPECT_TRUE(cycle.entries().empty());
    EXPECT_EQ(cycle.currentIndex(), -1);
}

TEST_F(CycleFileTest, AFileThatCannotBeOpenedLeavesTheListAsItWas) {
    EntryList cycle;
    cycle.appendBatch({"a", "b"});
    cycle.setCurrent(1);
    EXPECT_EQ(thrownMessage([&] { testing::loadCycleFile(cycle, path); }),
              "Cannot open file \"" + path + "\". " + fs::systemErrorText(kNoSuchFile));
    EXPECT_EQ(cycle.entries(), (Lines{"a", "b"}));
    EXPECT_EQ(cycle.currentIndex(), 1);
}

TEST_F(CycleFileTest, TheErrorShowsTheAbsolutePath) {
    ScopedCurrentDir here(dir.str());
    EntryList cycle;
    EXPECT_EQ(thrownMessage([&] { testing::loadCycleFile(cycle, "missing.txt"); }),
              "Cannot open file \"" + dir.file("missing.txt") + "\". " +
                  fs::systemErrorText(kNoSuchFile));
    // A missing parent folder gives the no-such-folder error rather than the no-such-file one.
    EXPECT_EQ(thrownMessage([&] { testing::saveCycleFile(cycle, "no/such/folder.txt"); }),
              "Cannot create file \"" + dir.file("no/such/folder.txt") + "\". " +
                  fs::systemErrorText(kNoSuchFolder));
}

TEST_F(CycleFileTest, AFolderIsRefusedWithTheOpenAndCreateErrors) {
    std::filesystem::create_directory(path);
    EntryList cycle;
    cycle.append("a");
    EXPECT_EQ(thrownMessage([&] { testing::loadCycleFile(cycle, path); }),
              "Cannot open file \"" + path + "\". " + fs::systemErrorText(kIsAFolder));
    EXPECT_EQ(thrownMessage([&] { testing::saveCycleFile(cycle, path); }),
              "Cannot create file \"" + path + "\". " + fs::systemErrorText(kIsAFolder));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The refused save neither replaces the folder nor creates anything in it.
    EXPECT_TRUE(std::filesystem::is_empty(path));
}

TEST_F(CycleFileTest, ALargeFileLoadsWhole) {
    std::string bytes;
    Lines expected;
    for (int i = 0; i < 200000; ++i) {
        expected.push_back("map_" + std::to_string(i));
        // Breaks rotate through LF, CR and CRLF by i % 3; the last line, i = 199999, ends in a
        // lone CR, which adds no entry.
        bytes += expected.back() + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n");
    }
    writeBytes(path, bytes);
    EntryList cycle;
    testing::loadCycleFile(cycle, path);
    EXPECT_EQ(cycle.entries(), expected);
}

TEST_F(CycleFileTest, ALargeListIsSavedWhole) {
    // Long enough to go out in several pieces, with entries longer than a piece among them.
    Lines entries;
    std::string expected;
    for (int i = 0; i < 300000; ++i) {
        // Entries 5, 100005 and 200005 are 3000005, 3100005 and 3200005 bytes long; the rest are
        // short names.
        entries.push_back(i % 100000 == 5
                              ? std::string(3'000'000 + static_cast<std::size_t>(i), 'L')
                              : "map_" + std::to_string(i));
        expected += entries.back() + "\r\n";
    }
    EntryList cycle;
    cycle.appendBatch(entries);
    testing::saveCycleFile(cycle, path);
    // EXPECT_TRUE on == prints no values on failure, which keeps the log short for texts of this
    // size.
    EXPECT_TRUE(readBytes(path) == expected);
    EXPECT_TRUE(joinCycleText(entries) == expected);
    EntryList back;
    testing::loadCycleFile(back, path);
    EXPECT_TRUE(back.entries() == entries);
}

TEST_F(CycleFileTest, AFullListKeepsTheLinesAppendedSoFarWithNoCurrentEntry) {
    writeBytes(path, "a\r\nb\r\nc\r\nd\r\n");
    EntryList cycle;
    cycle.appendBatch({"old"});
    cycle.setCurrent(0);
    cycle.setCapacity(2);
    // With room for two entries the load throws at the third line; the two lines already appended
    // replace the old list, and no entry is current.
    EXPECT_EQ(thrownMessage([&] { testing::loadCycleFile(cycle, path); }),
              "Unable to insert a line");
    EXPECT_EQ(cycle.entries(), (Lines{"a", "b"}));
    EXPECT_EQ(cycle.currentIndex(), -1);
}

// --- Share modes: another program that has the file open ---

TEST_F(CycleFileTest, ALoadFailsWhileAnotherProcessHoldsAnExclusiveLock) {
    writeBytes(path, "new\r\n");
    EntryList cycle;
    cycle.appendBatch({"a", "b"});
    cycle.setCurrent(1);
    {
        FileHeldOpen writer(path, HeldFor::Writing);
        // A writer elsewhere refuses the load with the held-by-another error, and the list keeps
        // its entries and current index.
        EXPECT_EQ(thrownMessage([&] { testing::loadCycleFile(cycle, path); }),
                  "Cannot open file \"" + path + "\". " +
                      fs::systemErrorText(testing::kHeldByAnother));
        EXPECT_EQ(cycle.entries(), (Lines{"a", "b"}));
        EXPECT_EQ(cycle.currentIndex(), 1);
    }
    // Once the writer's scope has closed the file, the same load succeeds.
    testing::loadCycleFile(cycle, path);
    EXPECT_EQ(cycle.entries(), (Lines{"new"}));
}

TEST_F(CycleFileTest, ALoadSharesTheFileWithAnotherReader) {
    writeBytes(path, "a\r\n");
    // A load opens the file for shared reading, so a reader elsewhere does not stop it.
    FileHeldOpen reader(path, HeldFor::Reading);
    EntryList cycle;
    testing::loadCycleFile(cycle, path);
    EXPECT_EQ(cycle.entries(), (Lines{"a"}));
}

TEST_F(CycleFileTest, ASaveFailsWhileAnotherProcessHoldsTheFileOpen) {
    writeBytes(path, "old\r\n");
    EntryList cycle;
    cycle.append("new");
    for (HeldFor use : {HeldFor::Reading, HeldFor::Writing}) {
        FileHeldOpen other(path, use);
        // Even a reader elsewhere refuses a save; the file keeps its old bytes, and the folder
        // holds no other file afterwards.
        EXPECT_EQ(thrownMessage([&] { testing::saveCycleFile(cycle, path); }),
                  "Cannot create file \"" + path + "\". " +
                      fs::systemErrorText(testing::kHeldByAnother));
        EXPECT_EQ(readBytes(path), "old\r\n");
        EXPECT_EQ(folderNames(dir.str()), (Lines{"mapcycle.txt"}));
    }
    testing::saveCycleFile(cycle, path);
    EXPECT_EQ(readBytes(path), "new\r\n");
}

} // namespace
} // namespace rotaplan
