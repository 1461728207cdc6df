#pragma once

#include "remote/http/MirrorOptions.h"
#include "remote/http/MirrorReport.h"

#include <string>
#include <vector>

namespace rotaplan::http {

// Asks the download mirror at `baseUrl` (as sv_downloadurl holds it) for each file the way the
// game client does, and tells what would go wrong for a player. Only headers and at most one
// byte of a file are fetched. Throws AccessError only when the network library can't start.
MirrorReport checkMirror(const std::string& baseUrl, const std::vector<MirrorFile>& files,
                         const MirrorOptions& options = {});

} // namespace rotaplan::http
