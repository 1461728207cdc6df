#pragma once

#include <string>

namespace rotaplan::fs {

// The entries of one folder whose names match a mask: every kind of entry (hidden files,
// folders, links included), not recursive, in the order the file system gives them. The
// pattern is the folder text followed directly by the mask.
class DirectorySearch {
public:
    explicit DirectorySearch(const std::string& pattern);
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;
    ~DirectorySearch();

    // The next matching name; false at the end, or when the folder is missing or unreadable.
    bool next(std::string& name);
    // Whether the entry next() gave last is a regular file, links followed.
    bool isRegularFile() const;

private:
    void* handle_ = nullptr;
    std::string mask_;
    std::string last_;
    unsigned char lastKind_ = 0;
};

} // namespace rotaplan::fs
