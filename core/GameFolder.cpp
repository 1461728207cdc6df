/*
 * Checks a game folder in a fixed order, the name, then mapcycle.txt, then maps, and reports the
 * first problem found.
 */
#include "GameFolder.h"

namespace rotaplan {

FolderProblem checkGameFolder(GameFolder& folder) {
    const std::string& address = folder.address();
    const std::string suffix = "cstrike";
    // "cstrike" alone passes, "my_cstrike" passes too, and "cs" is shorter than the suffix and
    // fails at once.
    if (address.size() < suffix.size() ||
        address.compare(address.size() - suffix.size(), suffix.size(), suffix) != 0)
        return FolderProblem::NotGameFolderName;
    if (!folder.hasCycleFile())
        return FolderProblem::NoCycleFile;
    if (!folder.hasMapsFolder())
        return FolderProblem::NoMapsFolder;
    return FolderProblem::None;
}

} // namespace rotaplan
