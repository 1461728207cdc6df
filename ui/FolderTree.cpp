#include "FolderTree.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

namespace rotaplan::ui {

namespace stdfs = std::filesystem;

FolderNode::FolderNode(Kind kind, std::string name, stdfs::path placePath, FolderNode* parent,
                       int row)
    : kind_(kind), name_(std::move(name)), placePath_(std::move(placePath)), parent_(parent),
      row_(row) {}

int FolderNode::depth() const {
    return parent_ == nullptr ? 0 : parent_->depth() + 1;
}

stdfs::path FolderNode::path() const {
    switch (kind_) {
    case Kind::Place:
        return placePath_;
    case Kind::Folder:
        return parent_->path() / name_;
    case Kind::Computer:
        break;
    }
    return {};
}

std::string FolderNode::folderPath() const {
    if (kind_ == Kind::Computer)
        return name_;
    std::string text = path().string();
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
        if (it->is_directory(typeError)) {
            std::string name = it->path().filename().string();
            found.push_back({collation_.key(name), std::move(name)});
        }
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
    if (stdfs::exists(stdfs::symlink_status(target, error)))
        return false;
    stdfs::rename(node.path(), target, error);
    if (error)
        return false;
    node.name_ = newName;
    return true;
}

std::vector<const FolderNode*> FolderTree::comboEntries(const FolderNode& current) const {
    std::set<const FolderNode*> chain;
    for (const FolderNode* node = &current; node != nullptr; node = node->parent())
        chain.insert(node);
    auto listed = [&chain](const FolderNode& node) {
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
