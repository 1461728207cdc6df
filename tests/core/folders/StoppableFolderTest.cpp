/*
 * Checks that a StoppableFolder over a LocalGameFolder passes every call through until its stop
 * flag is set. From then on each entry point throws OperationCancelled, including a file handle
 * and a maps listing obtained before the stop. Each call sits in a lambda, so none runs before the
 * flag flips. The cycle file is compared afterwards to show that the refused replace wrote
 * nothing.
 */
#include "core/folders/StoppableFolder.h"
#include "core/folders/GameFiles.h"
#include "core/folders/LocalGameFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace rotaplan {
namespace {

using testing::TempDir;
using testing::writeBytes;

// Every way into the folder goes on until the stop, and fails from then on before it starts:
// the files and the listing given before the stop included.
TEST(StoppableFolder, EveryCallFailsOnceStopped) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "cstrike" / "maps");
    writeBytes(dir.file("cstrike/mapcycle.txt"), "de_dust2\r\n");
    writeBytes(dir.file("cstrike/maps/de_dust2.bsp"), "map");
    std::atomic<bool> stop = false;
    StoppableFolder folder(std::make_unique<LocalGameFolder>(dir.file("cstrike")), stop);
    const std::unique_ptr<FileRanges> file = folder.openFile("cstrike/maps/de_dust2.bsp");
    const std::unique_ptr<MapsListing> listing = folder.listMaps(kMapMask);
    char byte = 0;

    // One lambda per entry point. The index streamed on failure names whichever one did not throw.
    const std::function<void()> calls[] = {
        [&] { folder.hasCycleFile(); },
        [&] { folder.hasMapsFolder(); },
        [&] { folder.readCycleFile(); },
        [&] { folder.replaceCycleFile([](const PutPiece& put) { return put("x\r\n"); }, nullptr); },
        [&] { folder.listMaps(kMapMask); },
        [&] { folder.interruptedSave(false); },
        [&] { folder.findFiles({"cstrike/mapcycle.txt"}); },
        [&] { folder.openFile("cstrike/maps/de_dust2.bsp"); },
        [&] { file->read(0, &byte, 1); },
        [&] { file->prefetch(0, 1); },
        [&] {
            std::string name;
            listing->next(name);
        },
    };
    // Both calls work before the stop, so the throws below come from the flag and not from a
    // broken setup.
    EXPECT_EQ(folder.readCycleFile().bytes, "de_dust2\r\n");
    EXPECT_EQ(file->read(0, &byte, 1), 1u);
    stop = true;
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_THROW(calls[i](), OperationCancelled) << "call " << i;
    EXPECT_EQ(testing::readBytes(dir.file("cstrike/mapcycle.txt")), "de_dust2\r\n");
    // address() is not in the list of calls and still answers after the stop.
    EXPECT_EQ(folder.address(), dir.file("cstrike"));
}

} // namespace
} // namespace rotaplan
