#ifndef _WIN32

#include "DirectorySearch.h"

#include "FileSystem.h"
#include "MaskMatch.h"

#include <dirent.h>

namespace rotaplan {

DirectorySearch::DirectorySearch(const std::string& pattern) {
    auto cut = pattern.find_last_of(fs::kSeparator);
    std::string folder = cut == std::string::npos ? "." : pattern.substr(0, cut + 1);
    mask_ = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    handle_ = ::opendir(folder.c_str());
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
            return true;
        }
    }
    return false;
}

} // namespace rotaplan

#endif
