#pragma once

#include <string>

namespace rotaplan::remote {

// Where a save writes: the folder on the server, the file's name in it, and the file as messages
// name it.
struct SaveTarget {
    std::string folder;
    std::string name;
    std::string shownName;

    // The folder as messages name it.
    std::string shownFolder() const { return shownName.substr(0, shownName.rfind('/')); }
};

// A name inside a folder of the server.
std::string remotePath(const std::string& folder, const std::string& name);

// A save that cannot be made, said as the local save says it.
[[noreturn]] void refuseSave(const SaveTarget& target, const std::string& why);

// The steps of the backup sequence, in a protocol's own requests.
class RenameSteps {
public:
    virtual ~RenameSteps() = default;
    // False when the server refuses, lastError() saying why.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // Removes the file, saying nothing when it can't.
    virtual void removeQuietly(const std::string& path) = 0;
    virtual std::string lastError() const = 0;
    // Whether the connection still stands, so that putting the old file back is worth a try.
    virtual bool usable() const { return true; }
    // Whether the server has a file by that path.
    virtual bool exists(const std::string& path) = 0;
};

// Old → backup, new → the name, backup removed: the name is without a file for one step only,
// and the old file goes back if the second step fails. A backup a save left while the file is
// there is in the way and goes. A refused step throws as refuseSave does, the temporary removed.
void replaceThroughBackup(RenameSteps& steps, const SaveTarget& target,
                          const std::string& temporary);

} // namespace rotaplan::remote
