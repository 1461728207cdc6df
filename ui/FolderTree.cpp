/*
 * Builds the folder tree behind the folder chooser. The desktop is the root, with the home folder
 * and a Computer node holding the drives under it, then the desktop's real sub-folders. Folder
 * nodes keep only their name and derive their path from their parent, while places and drives
 * carry a full path. Sub-folders are sorted by collation key, and childrenRead_ marks nodes whose
 * children were added. The lookup helpers let a caller start at the nearest place above a folder
 * and walk down its remaining names, inserting missing nodes at their sorted row.
 */
#include "ui/FolderTree.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

namespace rotaplan::ui {

namespace stdfs = std::filesystem;

namespace {

// Names starting with a dot are left out of the tree.
bool isHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

// The path's names from its root down, without the empty name of a trailing separator.
std::vector<std::string> namesOf(const stdfs::path& path) {
    std::vector<std::string> names;
    // lexically_normal folds a/./b and a/x/../b to a/b, so two spellings of one folder give the
    // same names in placeHolding.
    for (const stdfs::path& name : path.lexically_normal()) {
        if (!name.empty())
            names.push_back(name.string());
    }
    return names;
}

} // namespace

FolderNode::FolderNode(Kind kind, std::string name, stdfs::path placePath, FolderNode* parent,
                       int row)
    : kind_(kind), name_(std::move(name)), placePath_(std::move(placePath)), parent_(parent),
      row_(row) {}

int FolderNode::depth() const { return parent_ == nullptr ? 0 : parent_->depth() + 1; }

stdfs::path FolderNode::path() const {
    switch (kind_) {
    case Kind::Place:
        return placePath_;
    case Kind::Folder:
        return parent_->path() / name_;
    case Kind::Computer:
        // The Computer node has no path and gives an empty one; folderPath shows its name instead.
        break;
    }
    return {};
}

std::string FolderNode::folderPath() const {
    if (kind_ == Kind::Computer)
        return name_;
    std::string text = path().string();
    // Trailing separators are dropped unless the separator is the whole text, so /home/ shows as
    // /home and the root / stays /.
    while (text.size() > 1 && text.back() == stdfs::path::preferred_separator)
        text.pop_back();
    return text;
}

FolderNode& FolderNode::add(Kind kind, std::string name, stdfs::path placePath) {
    children_.push_back(std::make_unique<FolderNode>(kind, std::move(name), std::move(placePath),
                                                     this, static_cast<int>(children_.size())));
    return *children_.back();
}

FolderTree::FolderTree(const FolderRoots& roots, Collation collation)
    : collation_(std::move(collation)),
      root_(FolderNode::Kind::Place, roots.desktop.name, roots.desktop.path, nullptr, 0) {
    // Home is left out when it is the desktop itself, so the same folder is not listed twice.
    if (roots.home.path.lexically_normal() != roots.desktop.path.lexically_normal())
        root_.add(FolderNode::Kind::Place, roots.home.name, roots.home.path);
    FolderNode& computer = root_.add(FolderNode::Kind::Computer, kComputerName);
    for (const Place& drive : roots.drives)
        computer.add(FolderNode::Kind::Place, drive.name, drive.path);
    computer.childrenRead_ = true;
    for (std::string& name : readSubFolders(root_))
        root_.add(FolderNode::Kind::Folder, std::move(name));
    root_.childrenRead_ = true;
}

std::vector<std::string> FolderTree::readSubFolders(const FolderNode& node) const {
    struct Named {
        std::string key;
        std::string name;
    };
    std::vector<Named> found;
    std::error_code error;
    // A folder that cannot be read simply shows no sub-folders.
    for (stdfs::directory_iterator
             it(node.path(), stdfs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        std::string name = it->path().filename().string();
        // An entry whose type cannot be read gives false here and is skipped rather than stopping
        // the listing.
        if (!isHidden(name) && it->is_directory(typeError))
            found.push_back({collation_.key(name), std::move(name)});
    }
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return Collation::less(a.key, a.name, b.key, b.name);
    });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (Named& folder : found)
        names.push_back(std::move(folder.name));
    return names;
}

void FolderTree::adoptSubFolders(FolderNode& node, std::vector<std::string> names) {
    for (std::string& name : names)
        node.add(FolderNode::Kind::Folder, std::move(name));
    node.childrenRead_ = true;
}

// Finds the place or drive whose path is the longest name-by-name prefix of `folder`, and leaves
// in `names` the names still to walk down from it. For example, with home /home/ann and folder
// /home/ann/maps/de, it gives home with names maps and de. On equal length the first one
// considered wins. It gives nullptr and leaves `names` untouched when the folder is not an
// existing directory or lies under no place.
FolderNode* FolderTree::placeHolding(const stdfs::path& folder, std::vector<std::string>& names) {
    std::error_code error;
    if (!stdfs::is_directory(folder, error))
        return nullptr;
    const std::vector<std::string> wanted = namesOf(folder);
    FolderNode* nearest = nullptr;
    std::size_t nearestDepth = 0;
    auto consider = [&](FolderNode& place) {
        const std::vector<std::string> above = namesOf(place.path());
        if (above.size() > wanted.size() || (nearest != nullptr && above.size() <= nearestDepth) ||
            !std::equal(above.begin(), above.end(), wanted.begin()))
            return;
        nearest = &place;
        nearestDepth = above.size();
    };
    consider(root_);
    for (const auto& child : root_.children_) {
        if (child->kind_ == FolderNode::Kind::Place)
            consider(*child);
        else if (child->kind_ == FolderNode::Kind::Computer)
            for (const auto& drive : child->children_)
                consider(*drive);
    }
    if (nearest != nullptr)
        names.assign(wanted.begin() + static_cast<std::ptrdiff_t>(nearestDepth), wanted.end());
    return nearest;
}

FolderNode* FolderTree::subFolder(const FolderNode& node, const std::string& name) const {
    for (const auto& child : node.children_) {
        if (child->kind_ == FolderNode::Kind::Folder && child->name_ == name)
            return child.get();
    }
    return nullptr;
}

int FolderTree::sortedRow(const FolderNode& node, const std::string& name) const {
    const std::string key = collation_.key(name);
    int row = 0;
    // The desktop lists its places before its folders.
    for (const auto& child : node.children_) {
        // Places and Computer never stop the count, so a new folder always goes after them. For
        // example, with children Home, Computer, alpha and gamma, the name beta gets row 3.
        if (child->kind_ == FolderNode::Kind::Folder &&
            Collation::less(key, name, collation_.key(child->name_), child->name_))
            break;
        ++row;
    }
    return row;
}

FolderNode& FolderTree::insertSubFolder(FolderNode& node, std::string name, int row) {
    auto& children = node.children_;
    const auto at =
        children.insert(children.begin() + row,
                        std::make_unique<FolderNode>(FolderNode::Kind::Folder, std::move(name),
                                                     stdfs::path(), &node, row));
    // Each later sibling's stored row goes up by one, so row_ stays equal to the node's index
    // among its parent's children.
    for (auto after = at + 1; after != children.end(); ++after)
        ++(*after)->row_;
    FolderNode& inserted = **at;
    // The new folder's own sub-folders are read at once, so it arrives marked as read.
    adoptSubFolders(inserted, readSubFolders(inserted));
    return inserted;
}

bool FolderTree::rename(FolderNode& node, const std::string& newName) {
    if (!node.renamable())
        return false;
    if (newName == node.name_)
        return true;
    // A separator would move the folder elsewhere, and rename() silently replaces an empty folder
    // of the new name: both are refused.
    if (newName.empty() || newName == "." || newName == ".." ||
        newName.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return false;
    const stdfs::path target = node.parent_->path() / newName;
    std::error_code error;
    // symlink_status also sees a dangling link or a file of that name, and either refuses the
    // rename.
    if (stdfs::exists(stdfs::symlink_status(target, error)))
        return false;
    stdfs::rename(node.path(), target, error);
    if (error)
        return false;
    // The name changes only after the move on disk succeeded; descendants need no update, because
    // their paths are derived.
    node.name_ = newName;
    return true;
}

std::vector<const FolderNode*> FolderTree::comboEntries(const FolderNode& current) const {
    std::set<const FolderNode*> chain;
    for (const FolderNode* node = &current; node != nullptr; node = node->parent())
        chain.insert(node);
    auto listed = [&chain](const FolderNode& node) {
        // The drop-down lists the desktop and its direct children, every drive, and the chain from
        // `current` up to the root.
        return node.depth() <= 1 || node.parent()->kind() == FolderNode::Kind::Computer ||
               chain.count(&node) != 0;
    };
    std::vector<const FolderNode*> entries;
    // Every listed node's parent is listed too, so the walk need not enter unlisted nodes.
    auto visit = [&](const FolderNode& node, auto& self) -> void {
        if (!listed(node))
            return;
        entries.push_back(&node);
        for (const auto& child : node.children())
            self(*child, self);
    };
    visit(root_, visit);
    return entries;
}

} // namespace rotaplan::ui
