#pragma once

// A cstrike folder holding an old mapcycle.txt for replaceFile to replace, and a writer whose
// calls a test can script.

#include "fs/FileIo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace rotaplan::testing {

// A writer that does what the test says, then (unless told to fail) the real call.
class ScriptedWriter : public fs::FileWriter {
public:
    std::function<long(int, const char*, std::size_t)> onWrite;
    std::function<int(int)> onSync;
    int writes = 0;
    int syncs = 0;

    long write(int fd, const char* data, std::size_t size) override {
        ++writes;
        return onWrite ? onWrite(fd, data, size) : FileWriter::write(fd, data, size);
    }
    int sync(int fd) override {
        ++syncs;
        return onSync ? onSync(fd) : FileWriter::sync(fd);
    }
};

class ReplaceFileTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string folder = dir.file("cstrike");
    const std::string path = dir.file("cstrike/mapcycle.txt");
    const std::string oldContent = "old_a\r\nold_b\r\n";

    void SetUp() override {
        std::filesystem::create_directory(folder);
        writeBytes(path, oldContent);
    }
};

} // namespace rotaplan::testing
