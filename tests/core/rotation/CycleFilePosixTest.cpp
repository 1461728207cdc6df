/*
 * Checks loading and saving a cycle file on two POSIX-only kinds of file. A named pipe must be
 * refused by both with the system's error instead of blocking on it. A file whose stated size is
 * no guide to its content must be read until no more data comes.
 */
#include "core/editor/EntryList.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/LocalFileHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan {
namespace {

using testing::Lines;
using testing::TempDir;
using testing::thrownMessage;

class CycleFilePosixTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
};

TEST_F(CycleFilePosixTest, AFifoIsRefusedWithoutHanging) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    ::alarm(20); // a hang ends the test instead of the run
    EntryList cycle;
    cycle.append("a");
    EXPECT_EQ(thrownMessage([&] { testing::loadCycleFile(cycle, path); }),
              "Cannot open file \"" + path + "\". Invalid argument");
    EXPECT_EQ(thrownMessage([&] { testing::saveCycleFile(cycle, path); }),
              "Cannot create file \"" + path + "\". Invalid argument");
    ::alarm(0);
    // The refused load keeps the list as it was, and the refused save leaves the pipe in place
    // rather than putting a regular file there.
    EXPECT_EQ(cycle.entries(), (Lines{"a"}));
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(CycleFilePosixTest, AFileWhoseSizeSaysNothingIsReadToItsEnd) {
    // Files of /proc report a size of 0 and still have content.
    EntryList cycle;
    testing::loadCycleFile(cycle, "/proc/self/status");
    ASSERT_GT(cycle.count(), 5);
    EXPECT_EQ(cycle.text(0).rfind("Name:", 0), 0u);
}

} // namespace
} // namespace rotaplan
