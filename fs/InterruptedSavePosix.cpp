/*
 * Chooses the folder for interrupted saves from the user's cache location.
 */
#include "fs/InterruptedSave.h"

#include <cstdlib>

namespace rotaplan::fs {

std::string interruptedSaveFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only absolute paths count; with neither variable usable, an empty string is returned.
    if (cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/rotaplan";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/rotaplan";
    return {};
}

} // namespace rotaplan::fs
