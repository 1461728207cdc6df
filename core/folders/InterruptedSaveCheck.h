#pragma once

#include "core/folders/GameFolder.h"

#include <string>

namespace rotaplan {

// What a save of the folder's mapcycle.txt, written in place and killed part-way, left: its copy
// is kept in the cache folder under `key` (fs/InterruptedSave), the file is read through the
// folder. With `restore`, the old content is put back through the folder when the file is still
// as that save left it, and the copy removed once nothing is left to put back.
InterruptedSave checkInterruptedSave(GameFolder& folder, const std::string& key, bool restore);

} // namespace rotaplan
