#include "core/folders/LocalGameFolder.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::writeBytes;

// A folder laid out for one row of the check: which of the two names exist, and as what.
struct CheckCase {
    const char* name;
    std::string folderName; // under the temporary folder
    std::function<void(const std::string& folder)> lay;
    std::string suffix; // appended to the folder text passed to the check
    bool passes;
};

void good(const std::string& folder) {
    stdfs::create_directories(folder + "/maps");
    writeBytes(folder + "/mapcycle.txt", "");
}

const CheckCase kCheckCases[] = {
    {"GoodFolderPasses", "cstrike", good, "", true},
    {"LastComponentMerelyEndingInCstrikePasses", "my_cstrike", good, "", true},
    {"TrailingSeparatorFails", "cstrike", good, "/", false},
    {"OtherLetterCaseFails", "CStrike", good, "", false},
    {"SuffixFurtherInFails", "cstrike_old", good, "", false},
    {"MissingCycleFileFails", "cstrike",
     [](const std::string& f) { stdfs::create_directories(f + "/maps"); }, "", false},
    {"CycleFileThatIsAFolderFails", "cstrike",
     [](const std::string& f) {
         stdfs::create_directories(f + "/maps");
         stdfs::create_directories(f + "/mapcycle.txt");
     },
     "", false},
#ifndef _WIN32 // links
    {"DanglingLinkAsCycleFileFails", "cstrike",
     [](const std::string& f) {
         stdfs::create_directories(f + "/maps");
         stdfs::create_symlink("nowhere", f + "/mapcycle.txt");
     },
     "", false},
#endif
    {"MissingMapsFails", "cstrike",
     [](const std::string& f) {
         stdfs::create_directories(f);
         writeBytes(f + "/mapcycle.txt", "");
     },
     "", false},
    {"MapsThatIsAFileFails", "cstrike",
     [](const std::string& f) {
         stdfs::create_directories(f);
         writeBytes(f + "/mapcycle.txt", "");
         writeBytes(f + "/maps", "");
     },
     "", false},
#ifndef _WIN32 // links
    {"LinkedMapsFolderPasses", "cstrike",
     [](const std::string& f) {
         stdfs::create_directories(f + "/../elsewhere");
         stdfs::create_directories(f);
         writeBytes(f + "/mapcycle.txt", "");
         stdfs::create_directory_symlink("../elsewhere", f + "/maps");
     },
     "", true},
#endif
// Names are case-insensitive on Windows: there "MAPS" is the maps folder.
#ifdef _WIN32
    {"MapsWithUpperCasePasses", "cstrike",
#else
    {"MapsWithUpperCaseFails", "cstrike",
#endif
     [](const std::string& f) {
         stdfs::create_directories(f + "/MAPS");
         writeBytes(f + "/mapcycle.txt", "");
     },
#ifdef _WIN32
     "", true},
#else
     "", false},
#endif
};

TEST(GameFolderCheck, MakesItsThreeTestsInOrder) {
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.file(c.folderName);
        c.lay(folder);
        EXPECT_EQ(testing::isGameFolder(folder + c.suffix), c.passes);
    }
}

TEST(GameFolder, TheSuffixTestComesFirst) {
    // Texts that fail the suffix test fail whatever the file system holds under them.
    TempDir dir;
    ScopedCurrentDir here(dir.str());
    good("strike");
    good("cstrik");
    EXPECT_FALSE(testing::isGameFolder(""));
    EXPECT_FALSE(testing::isGameFolder("strike"));
    EXPECT_FALSE(testing::isGameFolder("cstrik"));
    EXPECT_FALSE(testing::isGameFolder("cstrikE"));
}

TEST(GameFolder, TheBareTextCstrikeIsResolvedAgainstTheCurrentFolder) {
    TempDir dir;
    ScopedCurrentDir here(dir.str());
    EXPECT_FALSE(testing::isGameFolder("cstrike"));
    good("cstrike");
    EXPECT_TRUE(testing::isGameFolder("cstrike"));
}

TEST(GameFolder, TheExampleGameFolderPasses) {
    TempDir dir;
    EXPECT_TRUE(testing::isGameFolder(dir.copyExampleGameFolder()));
}

} // namespace
} // namespace rotaplan
