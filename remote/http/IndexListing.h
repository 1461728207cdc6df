#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rotaplan::http {

// The names a web server's folder index page links to (Apache's, nginx's autoindex, Python's
// http.server): each link's last segment, decoded, without the '/' that marks a folder. Links
// with a query (the sort order), to another site, or to "." or ".." are left out.
std::vector<std::string> listedNames(std::string_view page);

} // namespace rotaplan::http
