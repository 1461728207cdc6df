// What differs on Windows by design: drive letters and backslashes, the system's error texts
// (checked by their shape: Wine words them differently), short names that match a mask.

#include "fs/FileSystem.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace rotaplan {
namespace {

using testing::searchAll;
using testing::TempDir;
using testing::writeBytes;

TEST(FileSystem, AbsolutePathsTakeBackslashes) {
    // An absolute path keeps its drive letter, and forward slashes come back as backslashes.
    EXPECT_EQ(fs::absolutePath("C:\\abs\\x.txt"), "C:\\abs\\x.txt");
    EXPECT_EQ(fs::absolutePath("C:/abs/x.txt"), "C:\\abs\\x.txt");
    // A drive-relative name such as "C:x.txt" keeps "C:" as its folder part.
    EXPECT_EQ(fs::folderPart("C:x.txt"), "C:");
}

TEST(FileSystem, ErrorTextsAreTheSystemsWithoutTrailingStops) {
    const std::string notFound = fs::systemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(fs::openErrorMessage("C:\\a\\b.txt", ERROR_FILE_NOT_FOUND),
              "Cannot open file \"C:\\a\\b.txt\". " + notFound);
    EXPECT_EQ(fs::createErrorMessage("C:\\a\\b.txt", ERROR_SHARING_VIOLATION),
              "Cannot create file \"C:\\a\\b.txt\". " +
                  fs::systemErrorText(ERROR_SHARING_VIOLATION));
    // Texts are compared by shape, not wording, yet distinct codes must still give distinct texts.
    EXPECT_NE(notFound, fs::systemErrorText(ERROR_PATH_NOT_FOUND));
    for (int code :
         {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
          ERROR_INVALID_PARAMETER, ERROR_DISK_FULL, ERROR_INVALID_NAME}) {
        std::string text = fs::systemErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        unsigned char last = static_cast<unsigned char>(text.back());
        EXPECT_TRUE(last != '.' && last != ' ' && last >= 32) << code << ": " << text;
    }
}

TEST(DirectorySearch, ASearchFindsNamesOnlyThroughTheirShortNameToo) {
    // "de_dust2.bspx" has the short name "DE_DUS~1.BSP", which "*.bsp" matches.
    TempDir dir;
    writeBytes(dir.file("de_dust2.bspx"), "");
    char shortName[MAX_PATH];
    // GetShortPathNameA returns the length without the terminating NUL, or 0 on failure.
    const DWORD length =
        GetShortPathNameA(dir.file("de_dust2.bspx").c_str(), shortName, sizeof shortName);
    // Without a '~' in the result the file system made no 8.3 name, so there is nothing for the
    // search to find through it.
    if (length == 0 || std::string(shortName, length).find('~') == std::string::npos)
        GTEST_SKIP() << "this file system gives no short names";
    // The long name is what gets reported, even though only the short name matches the mask.
    EXPECT_EQ(searchAll(dir.str() + "\\*.bsp"), std::vector<std::string>{"de_dust2.bspx"});
}

} // namespace
} // namespace rotaplan
