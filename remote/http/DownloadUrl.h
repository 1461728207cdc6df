#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan::http {

// The URL the game client asks for a file of the game folder: the base as sv_downloadurl holds
// it, a '/' after it where it has none, then the path. The client sends the path's bytes as they
// are; those a URL can't carry raw are encoded here, which a web server decodes to the same.
std::string downloadUrl(std::string_view base, std::string_view path);

// Whether the client's unencoded request names the path: it holds no blank, control character,
// '?', '#' or '%', which would end the request line or be read as something else.
bool requestable(std::string_view path);

// Other letter cases a mirror may hold the file in, tried in turn: the whole path in lower case,
// then the file's name in lower case in the folders as given. Neither where it is the path.
std::vector<std::string> lowerCaseNames(std::string_view path);

// The host of an absolute URL, in lower case; nothing when it is none.
std::optional<std::string> hostOf(const std::string& url);

} // namespace rotaplan::http
