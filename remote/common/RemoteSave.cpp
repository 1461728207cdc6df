/*
 * Joins server paths, and finishes a save through any protocol's RenameSteps: the old file becomes
 * the backup, the temporary takes the name, and the backup is removed. Any refused step ends in
 * refuseSave's AccessError.
 */
#include "remote/common/RemoteSave.h"

#include "fs/AccessError.h"
#include "remote/common/LeftoverNames.h"

namespace rotaplan::remote {

// For "x", the folders "a" and "a/" both give "a/x"; an empty folder gives "x" alone.
std::string remotePath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void refuseSave(const SaveTarget& target, const std::string& why) {
    throw AccessError("Cannot create file \"" + target.shownName + "\". " + why);
}

void replaceThroughBackup(RenameSteps& steps, const SaveTarget& target,
                          const std::string& temporary) {
    const std::string path = remotePath(target.folder, target.name);
    const std::string backup = remotePath(target.folder, backupName(target.name));
    bool movedAside = steps.rename(path, backup);
    std::string why = movedAside ? std::string() : steps.lastError();
    // With the file gone, the backup is another save's, half-way through: it stays.
    if (!movedAside && steps.usable() && steps.exists(path) && steps.exists(backup)) {
        steps.removeQuietly(backup);
        movedAside = steps.rename(path, backup);
        why = movedAside ? std::string() : steps.lastError();
    }
    // The old file still stands under its name here, so only the temporary needs removing.
    if (!movedAside) {
        steps.removeQuietly(temporary);
        refuseSave(target, why);
    }
    if (!steps.rename(temporary, path)) {
        why = steps.lastError();
        // The backup is put back only while the connection stands; its result goes unchecked
        // because the save is refused either way.
        if (steps.usable())
            steps.rename(backup, path);
        steps.removeQuietly(temporary);
        refuseSave(target, why);
    }
    steps.removeQuietly(backup);
}

} // namespace rotaplan::remote
