/*
 * Lists one folder's entries with opendir and readdir, keeping those whose names matchesMask
 * accepts. next() records each hit's name and entry kind, and isRegularFile() reads only that
 * latest record.
 */
#include "fs/DirectorySearch.h"

#include "fs/FileSystem.h"
#include "fs/MaskMatch.h"

#include <dirent.h>
#include <sys/stat.h>

namespace rotaplan::fs {

DirectorySearch::DirectorySearch(const std::string& pattern) {
    const std::string folder = folderPart(pattern);
    mask_ = pattern.substr(folder.size());
    // An empty folder part, as for a bare mask, means the current folder.
    handle_ = ::opendir(folder.empty() ? "." : folder.c_str());
}

DirectorySearch::~DirectorySearch() {
    if (handle_ != nullptr)
        ::closedir(static_cast<DIR*>(handle_));
}

bool DirectorySearch::next(std::string& name) {
    if (handle_ == nullptr)
        return false;
    // readdir ends with nullptr both at the end and on an error: either way the search is over.
    while (const dirent* entry = ::readdir(static_cast<DIR*>(handle_))) {
        std::string_view candidate(entry->d_name);
        if (matchesMask(candidate, mask_)) {
            name.assign(candidate);
            last_.assign(candidate);
            lastKind_ = entry->d_type;
            return true;
        }
    }
    return false;
}

bool DirectorySearch::isRegularFile() const {
    if (lastKind_ == DT_REG)
        return true;
    // Only links and entries whose kind the file system leaves unreported need a stat: fstatat
    // relative to the open folder, with links followed, settles them.
    if (lastKind_ != DT_LNK && lastKind_ != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(::dirfd(static_cast<DIR*>(handle_)), last_.c_str(), &st, 0) == 0 &&
           S_ISREG(st.st_mode);
}

} // namespace rotaplan::fs
