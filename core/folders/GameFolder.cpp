/*
 * Free helpers over any GameFolder: the game folder check, checking the relative paths the folder
 * calls take, reading the start of a file, and the folder's last name.
 */
#include "core/folders/GameFolder.h"

#include "core/folders/GameFiles.h"
#include "core/text/ShownText.h"
#include "fs/AccessError.h"

#include <algorithm>

namespace rotaplan {

FolderProblem checkGameFolder(GameFolder& folder) {
    // Tests run in order and stop at the first failure, so a wrongly named folder is never probed
    // for its files.
    if (!folder.address().ends_with(kGameFolder))
        return FolderProblem::NotGameFolderName;
    if (!folder.hasCycleFile())
        return FolderProblem::NoCycleFile;
    if (!folder.hasMapsFolder())
        return FolderProblem::NoMapsFolder;
    return FolderProblem::None;
}

bool isFolderRelativePath(std::string_view path) {
    // The view has length 3 so that the NUL byte is one of the characters searched for.
    if (path.empty() || path.front() == '/' ||
        path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        // On the last part, end is npos and substr stops at the text's end; an empty part catches
        // "a//b", a trailing "a/" and a leading "/".
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

std::string readFileStart(GameFolder& folder, const std::string& path, std::size_t limit) {
    const std::unique_ptr<FileRanges> file = folder.openFile(path);
    // Sized to the smaller of file and limit, then cut to what read() gave, since read() can
    // return fewer bytes where the file ends.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), limit)), '\0');
    bytes.resize(file->read(0, bytes.data(), bytes.size()));
    return bytes;
}

void requireFolderRelativePath(const std::string& path) {
    if (!isFolderRelativePath(path))
        throw AccessError("Not a path inside the game's folders: '" + shownText(path) + "'");
}

std::string gameFolderName(const GameFolder& folder) {
    const std::string& address = folder.address();
    // Splits at the last '/', '\\' or ':'; for example "C:\\games\\cstrike" gives "cstrike", and
    // an address without any of these is returned whole.
    const std::size_t slash = address.find_last_of("/\\:");
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

} // namespace rotaplan
