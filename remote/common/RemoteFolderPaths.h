#pragma once

#include "remote/common/RemoteSave.h"

#include <string>
#include <utility>

namespace rotaplan::remote {

// Where the files of a game folder on a server lie, and how messages name them, the same over
// every protocol.
class RemoteFolderPaths {
public:
    // The address as the user gave it, and the game folder's path on the server, from it.
    RemoteFolderPaths(std::string address, std::string path)
        : address_(std::move(address)), path_(std::move(path)) {}

    const std::string& address() const { return address_; }

    // mapcycle.txt and the maps folder on the server, and as messages name them.
    std::string cycleFile() const;
    std::string mapsFolder() const;
    std::string cycleFileName() const;
    std::string mapsFolderName() const;
    // Where a save of mapcycle.txt writes.
    SaveTarget cycleFileTarget() const;

    // The folder on the server that holds the game folder and the folders beside it. The login
    // folder is ".": a listing needs a name for it, and "" is none over SFTP.
    std::string root() const;
    // A path below root() as the game folder's calls take it, "cstrike/maps/de_x.bsp": on the
    // server, and as messages name it. A path they refuse throws AccessError.
    std::string pathOf(const std::string& relative) const;
    std::string fileName(const std::string& relative) const;
    // A folder on the server, root() or below it, as messages name it.
    std::string shownFolder(const std::string& onServer) const;
    // Where a save of a file below root() writes, by its path as the game folder's calls take
    // it. A path they refuse throws AccessError.
    SaveTarget fileTarget(const std::string& relative) const;

private:
    std::string address_;
    std::string path_;
};

} // namespace rotaplan::remote
