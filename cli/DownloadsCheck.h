#pragma once

#include "core/folders/GameFolder.h"

#include <iosfwd>
#include <string>

namespace rotaplan::cli {

// `check --downloads`: asks the download mirror at `url`, or else the one sv_downloadurl names
// in the game folder's server.cfg, for every file a player joining may fetch for the rotation's
// maps, as the game client asks; prints a line per fault on `out`, FILE:LINE: severity: message,
// and gives the exit status. `prefix` starts the lines on `err`.
int checkDownloads(const std::string& url, GameFolder& folder, const std::string& prefix,
                   std::ostream& out, std::ostream& err);

} // namespace rotaplan::cli
