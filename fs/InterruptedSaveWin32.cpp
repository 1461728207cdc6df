/*
 * Places interrupted saves under LOCALAPPDATA\rotaplan; an unset or empty variable gives an empty
 * string.
 */
#include "fs/InterruptedSave.h"

#include <cstdlib>

namespace rotaplan::fs {

std::string interruptedSaveFolder() {
    const char* local = std::getenv("LOCALAPPDATA");
    return local != nullptr && local[0] != '\0' ? std::string(local) + "\\rotaplan" : std::string();
}

} // namespace rotaplan::fs
