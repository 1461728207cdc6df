#include "fs/DirectorySearch.h"

#include <memory>

#include <windows.h>

namespace rotaplan::fs {

namespace {

// The system matches the mask (against the short name too) and leaves out no entry for its
// attributes: hidden and system files and folders are found like any other.
struct FindSearch {
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA entry{};
    // The entry that FindFirstFileA gave and next() has not handed out yet.
    bool entryPending = false;
};

} // namespace

DirectorySearch::DirectorySearch(const std::string& pattern) {
    auto search = std::make_unique<FindSearch>();
    search->handle = FindFirstFileA(pattern.c_str(), &search->entry);
    if (search->handle == INVALID_HANDLE_VALUE)
        return;
    search->entryPending = true;
    handle_ = search.release();
}

DirectorySearch::~DirectorySearch() {
    if (handle_ == nullptr)
        return;
    std::unique_ptr<FindSearch> search(static_cast<FindSearch*>(handle_));
    FindClose(search->handle);
}

bool DirectorySearch::next(std::string& name) {
    if (handle_ == nullptr)
        return false;
    FindSearch& search = *static_cast<FindSearch*>(handle_);
    // FindNextFileA fails both at the end and on an error: either way the search is over.
    if (!search.entryPending && !FindNextFileA(search.handle, &search.entry))
        return false;
    search.entryPending = false;
    name.assign(search.entry.cFileName);
    return true;
}

bool DirectorySearch::isRegularFile() const {
    const DWORD attributes = static_cast<const FindSearch*>(handle_)->entry.dwFileAttributes;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

} // namespace rotaplan::fs
