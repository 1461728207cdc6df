// A save in place that dies part-way: the old bytes wait in the cache folder, and the next run
// puts them back, but only while the file is still as the dying write left it.

#include "fs/FileIo.h"
#include "fs/InterruptedSave.h"
#include "tests/support/FileTestHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

std::string rotation(const char* prefix, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += prefix + std::to_string(i) + "\r\n";
    return text;
}

// Writes through until `left` bytes are written, then ends the process as a kill would.
class DyingWriter : public fs::FileWriter {
public:
    explicit DyingWriter(std::size_t left) : left_(left) {}

    long write(int fd, const char* data, std::size_t size) override {
        if (size >= left_) {
            FileWriter::write(fd, data, left_);
            ::_exit(0);
        }
        left_ -= size;
        return FileWriter::write(fd, data, size);
    }

private:
    std::size_t left_;
};

// A rotation with a second name, which a save writes in place.
class InterruptedSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeBytes(path, oldText);
        ASSERT_EQ(::link(path.c_str(), dir.file("second-name.txt").c_str()), 0);
    }

    void saveDyingAfter(const std::string& text, std::size_t bytes) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            DyingWriter dying(bytes);
            fs::replaceFile(path, text, dying);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the save ended before its death";
    }

    TempDir dir;
    const std::string path = dir.file("mapcycle.txt");
    const std::string oldText = rotation("old_map_", 20000);
};

TEST_F(InterruptedSaveTest, ADeathPartWayLeavesACopyThatPutsTheOldContentBack) {
    struct Row {
        const char* name;
        std::string newText;
        double deathAt; // the share of the new content written
    };
    const Row rows[] = {
        {"shorter, before the first byte", rotation("new_", 1000), 0.0},
        {"shorter, half written", rotation("new_", 1000), 0.5},
        {"shorter, all written but not cut", rotation("new_", 1000), 1.0},
        {"longer, half written", rotation("a_much_longer_new_map_", 30000), 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes(path, oldText);
        saveDyingAfter(row.newText, static_cast<std::size_t>(
                                        static_cast<double>(row.newText.size()) * row.deathAt));
        const auto left = fs::findInterruptedSave(path);
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->oldContent == oldText);
        EXPECT_TRUE(left->newContent == row.newText);
        EXPECT_EQ(fs::leftFileState(path, *left), fs::LeftFile::AsTheWriteLeftIt);
        EXPECT_EQ(fs::restoreInterruptedSave(path, *left), fs::LeftFile::AsTheWriteLeftIt);
        EXPECT_TRUE(readBytes(path) == oldText);
        EXPECT_TRUE(readBytes(dir.file("second-name.txt")) == oldText);
        EXPECT_FALSE(fs::findInterruptedSave(path));
    }
}

// Putting the old content back is itself a write in place: killed too, it must keep the copy of
// the content from before, not make one of the mixed file.
TEST_F(InterruptedSaveTest, APutBackKilledPartWayKeepsTheCopyOfTheContentFromBefore) {
    const std::string newText = rotation("a_much_longer_new_map_", 30000);
    saveDyingAfter(newText, newText.size() / 2);
    saveDyingAfter(oldText, oldText.size() / 4);
    const auto left = fs::findInterruptedSave(path);
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->oldContent == oldText);
    EXPECT_TRUE(left->newContent == newText);
}

TEST_F(InterruptedSaveTest, AFileWrittenSinceIsNotPutBackAndTheCopyStaysUntilDiscarded) {
    const std::string newText = rotation("new_", 1000);
    saveDyingAfter(newText, newText.size() / 2);
    std::string edited = readBytes(path);
    edited[edited.size() / 4] = 'X';
    writeBytes(path, edited);
    const auto left = fs::findInterruptedSave(path);
    ASSERT_TRUE(left);
    EXPECT_EQ(fs::restoreInterruptedSave(path, *left), fs::LeftFile::ChangedSince);
    EXPECT_EQ(readBytes(path), edited);
    ASSERT_TRUE(fs::findInterruptedSave(path));
    fs::discardInterruptedSave(*left);
    EXPECT_FALSE(fs::findInterruptedSave(path));
}

TEST_F(InterruptedSaveTest, ASaveThatEndsLeavesNoCopy) {
    const std::string newText = rotation("new_", 1000);
    fs::replaceFile(path, newText);
    EXPECT_TRUE(readBytes(dir.file("second-name.txt")) == newText);
    EXPECT_FALSE(fs::findInterruptedSave(path));
}

// A copy for another file, or one whose bytes do not add up, is not this file's.
TEST_F(InterruptedSaveTest, OnlyTheFilesOwnWholeCopyIsFound) {
    const std::string newText = rotation("new_", 1000);
    saveDyingAfter(newText, newText.size() / 2);
    const auto left = fs::findInterruptedSave(path);
    ASSERT_TRUE(left);
    EXPECT_FALSE(fs::findInterruptedSave(dir.file("second-name.txt")));
    const std::string copy = readBytes(left->copyPath);
    writeBytes(left->copyPath, copy.substr(0, copy.size() - 1));
    EXPECT_FALSE(fs::findInterruptedSave(path));
}

} // namespace
} // namespace rotaplan
