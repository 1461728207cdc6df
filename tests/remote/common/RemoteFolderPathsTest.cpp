/*
 * Checks RemoteFolderPaths over an SFTP or FTP address and the server path it stands for. The
 * checks cover the root above the game folder, and the server paths and message names of files
 * given relative to that root. They also cover the cycle file, the maps folder and where each file
 * saves. Paths leaving the game folders must throw AccessError.
 */
#include "remote/common/RemoteFolderPaths.h"
#include "fs/AccessError.h"

#include <gtest/gtest.h>

namespace rotaplan::remote {
namespace {

TEST(RemoteFolderPaths, FilesOnTheServerAndAsMessagesNameThem) {
    struct Case {
        const char* address;
        const char* path;
        const char* root;
        const char* mapFile;    // cstrike/maps/de_x.bsp on the server
        const char* wadName;    // valve/halflife.wad as messages name it
        const char* rootFolder; // where a save of a file beside the game folder writes
    };
    // Traced: from "/srv/hlds/cstrike" the root is "/srv/hlds", so "cstrike/maps/de_x.bsp" becomes
    // "/srv/hlds/cstrike/maps/de_x.bsp". A game folder at "/cstrike" has root "/". A
    // login-relative "cstrike" has root ".", which paths then start with as "./".
    const Case cases[] = {
        {"sftp://host/srv/hlds/cstrike", "/srv/hlds/cstrike", "/srv/hlds",
         "/srv/hlds/cstrike/maps/de_x.bsp", "sftp://host/srv/hlds/valve/halflife.wad", "/srv/hlds"},
        {"ftp://host/cstrike", "/cstrike", "/", "/cstrike/maps/de_x.bsp",
         "ftp://host/valve/halflife.wad", "/"},
        // In the login folder: over SFTP, "" names no folder to list.
        {"sftp://host/~/cstrike", "cstrike", ".", "./cstrike/maps/de_x.bsp",
         "sftp://host/~/valve/halflife.wad", "."},
        {"ftp://user@host:2121/~/hlds/cstrike", "hlds/cstrike", "hlds",
         "hlds/cstrike/maps/de_x.bsp", "ftp://user@host:2121/~/hlds/valve/halflife.wad", "hlds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const RemoteFolderPaths paths(c.address, c.path);
        EXPECT_EQ(paths.root(), c.root);
        EXPECT_EQ(paths.pathOf("cstrike/maps/de_x.bsp"), c.mapFile);
        // Message names replace the game folder at the end of the address with the given path, so
        // valve/halflife.wad sits beside cstrike.
        EXPECT_EQ(paths.fileName("valve/halflife.wad"), c.wadName);
        EXPECT_EQ(paths.cycleFile(), std::string(c.path) + "/mapcycle.txt");
        EXPECT_EQ(paths.mapsFolder(), std::string(c.path) + "/maps");
        EXPECT_EQ(paths.cycleFileName(), std::string(c.address) + "/mapcycle.txt");
        EXPECT_EQ(paths.mapsFolderName(), std::string(c.address) + "/maps");
        const SaveTarget target = paths.cycleFileTarget();
        EXPECT_EQ(target.folder, c.path);
        EXPECT_EQ(target.name, "mapcycle.txt");
        EXPECT_EQ(target.shownName, paths.cycleFileName());
        const SaveTarget res = paths.fileTarget("cstrike/maps/de_x.res");
        const std::string mapFile = c.mapFile;
        // A file in a folder saves into that folder: the map file's path up to its last '/', such
        // as "/srv/hlds/cstrike/maps".
        EXPECT_EQ(res.folder, mapFile.substr(0, mapFile.rfind('/')));
        EXPECT_EQ(res.name, "de_x.res");
        EXPECT_EQ(res.shownName, std::string(c.address) + "/maps/de_x.res");
        // A name with no folder saves into the root itself.
        const SaveTarget beside = paths.fileTarget("x.wad");
        EXPECT_EQ(beside.folder, c.rootFolder);
        EXPECT_EQ(beside.name, "x.wad");
    }
}

TEST(RemoteFolderPaths, PathsOutOfTheGameFoldersAreRefused) {
    const RemoteFolderPaths paths("sftp://host/srv/cstrike", "/srv/cstrike");
    // Climbing out with "..", an absolute path and the empty path each throw from both methods.
    for (const char* path : {"../etc/passwd", "/etc/passwd", "cstrike/../../x", ""}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(paths.pathOf(path), AccessError);
        EXPECT_THROW(paths.fileName(path), AccessError);
    }
}

} // namespace
} // namespace rotaplan::remote
