#pragma once

#include "core/folders/GameFiles.h"
#include "core/folders/GameFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan::testing {

// A game folder at the top of the folder a server's sessions start in, with valve beside it:
// `address` names it with "/~/cstrike". The lookups in other letter case list that folder itself,
// which needs a name for it on the server.
inline void expectGameInLoginFolder(const std::string& login, const std::string& address,
                                    const std::function<std::unique_ptr<GameFolder>()>& open) {
    namespace stdfs = std::filesystem;
    const auto clear = [&] {
        stdfs::remove_all(login + "/cstrike");
        stdfs::remove_all(login + "/valve");
    };
    clear();
    stdfs::create_directories(login + "/cstrike/maps");
    stdfs::create_directories(login + "/valve");
    writeBytes(login + "/cstrike/mapcycle.txt", "de_x\n");
    writeBytes(login + "/cstrike/maps/de_x.bsp", "BSP");
    writeBytes(login + "/valve/halflife.wad", "WAD3");

    const std::unique_ptr<GameFolder> folder = open();
    EXPECT_TRUE(isGameFolder(*folder));
    EXPECT_EQ(folder->readCycleFile().bytes, "de_x\n");
    std::string name;
    EXPECT_TRUE(folder->listMaps(kMapMask)->next(name));
    EXPECT_EQ(name, "de_x.bsp");
    EXPECT_EQ(folder->findFiles({"cstrike/maps/de_x.bsp", "CSTRIKE/maps/de_x.bsp",
                                 "Valve/halflife.wad", "valve/none.wad"}),
              (std::vector<FoundFile>{{NameMatch::Exact, "cstrike/maps/de_x.bsp", true, 3},
                                      {NameMatch::OtherCase, "cstrike/maps/de_x.bsp", true, 3},
                                      {NameMatch::OtherCase, "valve/halflife.wad", true, 4},
                                      {}}));
    const std::string wad = address.substr(0, address.rfind('/') + 1) + "valve/halflife.wad";
    EXPECT_EQ(folder->fileName("valve/halflife.wad"), wad);
    char bytes[4] = {};
    EXPECT_EQ(folder->openFile("valve/halflife.wad")->read(0, bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string(bytes, sizeof bytes), "WAD3");
    clear();
}

} // namespace rotaplan::testing
