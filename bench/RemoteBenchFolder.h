#pragma once

// What the benchmarks of remote folders share: the game folder each protocol opens and saves,
// and the open and the save they time.

#include "core/folders/GameFiles.h"
#include "core/folders/GameFolder.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <filesystem>
#include <string>

constexpr int kRemoteMaps = 10'000;
constexpr int kRemoteLines = 100'000;

// kRemoteMaps empty maps and a rotation of kRemoteLines lines that name them, in `folder` on
// this machine; gives the rotation's bytes.
inline std::string writeRemoteBenchFolder(const std::string& folder) {
    using rotaplan::testing::writeBytes;
    std::filesystem::create_directories(folder + "/maps");
    for (int i = 0; i < kRemoteMaps; ++i)
        writeBytes(folder + "/maps/de_map" + std::to_string(i) + ".bsp", "");
    std::string bytes;
    for (int i = 0; i < kRemoteLines; ++i)
        bytes.append("de_map").append(std::to_string(i % kRemoteMaps)).append("\r\n");
    writeBytes(folder + "/mapcycle.txt", bytes);
    return bytes;
}

// Lists the maps and reads the rotation; false when either came short.
inline bool listedAndReadWhole(rotaplan::GameFolder& folder, std::size_t rotationSize) {
    std::size_t names = 0;
    const auto listing = folder.listMaps(rotaplan::kMapMask);
    for (std::string name; listing->next(name);)
        ++names;
    return names == kRemoteMaps && folder.readCycleFile().bytes.size() == rotationSize;
}

// Writes the rotation back whole.
inline void saveWhole(rotaplan::GameFolder& folder, const std::string& bytes) {
    folder.replaceCycleFile([&](const rotaplan::PutPiece& put) { return put(bytes); }, nullptr);
}
