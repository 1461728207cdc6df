#pragma once

#include <string>
#include <string_view>

namespace rotaplan::http {

// What the game client sends as its User-Agent when it downloads from sv_downloadurl: Steam's
// HTTP client with the game's Steam application id ("Valve/Steam HTTP Client 1.0 (10)" for
// cstrike). A mod outside the table runs on Half-Life's.
std::string clientUserAgent(std::string_view gameFolderName);

} // namespace rotaplan::http
