#pragma once

#include "core/text/Collation.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rotaplan::ui {

// A folder shown under a name of its own: the desktop, the home folder, a drive.
struct Place {
    std::string name;
    std::filesystem::path path;
};

// Where the folder tree starts. The desktop is the root; the home folder is shown below it unless
// it is the desktop itself; the drives ("/" and the mounted volumes) under "Computer".
struct FolderRoots {
    Place desktop;
    Place home;
    std::vector<Place> drives;
};

class FolderNode {
public:
    // A place stands at a path of its own; a folder lies in its parent; the computer is no folder.
    enum class Kind { Place, Folder, Computer };

    FolderNode(Kind kind, std::string name, std::filesystem::path placePath, FolderNode* parent,
               int row);

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    FolderNode* parent() const { return parent_; }
    int row() const { return row_; }
    int depth() const;
    bool childrenRead() const { return childrenRead_; }
    const std::vector<std::unique_ptr<FolderNode>>& children() const { return children_; }
    bool renamable() const { return kind_ == Kind::Folder; }

    std::filesystem::path path() const;
    // The text a chosen node puts into the path field: the full path without a trailing
    // separator except at "/", or the display name of a node that stands for no folder.
    std::string folderPath() const;

private:
    friend class FolderTree;

    FolderNode& add(Kind kind, std::string name, std::filesystem::path placePath = {});

    Kind kind_;
    std::string name_;
    std::filesystem::path placePath_;
    FolderNode* parent_;
    int row_;
    bool childrenRead_ = false;
    std::vector<std::unique_ptr<FolderNode>> children_;
};

// The folders from the desktop down. A folder's sub-folders are read once, when asked for, and
// never again: folders made or removed later show only in a new tree.
class FolderTree {
public:
    static constexpr const char* kComputerName = "Computer";

    explicit FolderTree(const FolderRoots& roots, Collation collation = Collation::userLocale());

    FolderNode& root() { return root_; }
    const FolderNode& root() const { return root_; }

    // The names of the node's sub-folders in display order, for adoptSubFolders. Hidden folders
    // are left out, as the platform's file managers do.
    std::vector<std::string> readSubFolders(const FolderNode& node) const;
    void adoptSubFolders(FolderNode& node, std::vector<std::string> names);

    // The place whose folder holds the existing folder most closely, and in `names` the folders
    // from it down to that folder; null when the folder does not exist or lies under no place.
    FolderNode* placeHolding(const std::filesystem::path& folder, std::vector<std::string>& names);
    // The node's read sub-folder of that name, or null.
    FolderNode* subFolder(const FolderNode& node, const std::string& name) const;
    // Where a sub-folder of that name goes among the node's sub-folders in display order, and its
    // insertion there with its own sub-folders read, so that it comes in whole: a hidden folder is
    // shown on the way to a folder inside it.
    int sortedRow(const FolderNode& node, const std::string& name) const;
    FolderNode& insertSubFolder(FolderNode& node, std::string name, int row);

    // Renames the folder on disk; the node takes the new name only when that succeeded.
    bool rename(FolderNode& node, const std::string& newName);

    // The entries of the folder combo box when `current` is chosen: the desktop, its folders and
    // the drives, and the chain from the desktop down to `current`, in tree order.
    std::vector<const FolderNode*> comboEntries(const FolderNode& current) const;

private:
    Collation collation_;
    FolderNode root_;
};

} // namespace rotaplan::ui
