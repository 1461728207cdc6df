/*
 * Derives server paths and message names from the address and the game folder's path. Server paths
 * are built with remotePath from path_, or from its parent root(). Message names reuse the address
 * text up to its last '/'. Relative paths pass requireFolderRelativePath before they are used
 * either way.
 */
#include "remote/common/RemoteFolderPaths.h"

#include "core/folders/GameFiles.h"
#include "core/folders/GameFolder.h"

namespace rotaplan::remote {

std::string RemoteFolderPaths::cycleFile() const { return remotePath(path_, kCycleFile); }

std::string RemoteFolderPaths::mapsFolder() const { return remotePath(path_, kMapsFolder); }

std::string RemoteFolderPaths::cycleFileName() const { return address_ + "/" + kCycleFile; }

std::string RemoteFolderPaths::mapsFolderName() const { return address_ + "/" + kMapsFolder; }

SaveTarget RemoteFolderPaths::cycleFileTarget() const {
    return {path_, kCycleFile, cycleFileName()};
}

// "/srv/cstrike" gives "/srv", "/cstrike" gives "/", and "cstrike", which has no '/', gives ".".
std::string RemoteFolderPaths::root() const {
    const std::size_t cut = path_.find_last_of('/');
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? "/" : path_.substr(0, cut);
}

std::string RemoteFolderPaths::pathOf(const std::string& relative) const {
    requireFolderRelativePath(relative);
    return remotePath(root(), relative);
}

std::string RemoteFolderPaths::fileName(const std::string& relative) const {
    requireFolderRelativePath(relative);
    // The address keeps everything up to and including its last '/', so the path replaces the game
    // folder's own name there.
    return address_.substr(0, address_.find_last_of('/') + 1) + relative;
}

std::string RemoteFolderPaths::shownFolder(const std::string& onServer) const {
    // remotePath with an empty name gives root() with a trailing '/', for example "/srv/", so that
    // a prefix test does not also match "/srvx".
    const std::string below = remotePath(root(), "");
    // A path outside root(), or root() itself, is shown as the address without its last name,
    // which is the folder holding the game folder.
    if (!onServer.starts_with(below) || onServer.size() == below.size())
        return address_.substr(0, address_.find_last_of('/'));
    return fileName(onServer.substr(below.size()));
}

SaveTarget RemoteFolderPaths::fileTarget(const std::string& relative) const {
    const std::string onServer = pathOf(relative);
    const std::size_t cut = onServer.rfind('/');
    // "/srv/cstrike/maps/x.bsp" splits into "/srv/cstrike/maps" and "x.bsp"; a file directly under
    // "/" keeps "/" as its folder, not "".
    return {cut == 0 ? "/" : onServer.substr(0, cut), onServer.substr(cut + 1), fileName(relative)};
}

} // namespace rotaplan::remote
