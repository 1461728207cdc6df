/*
 * Scans an index page for quoted href values and turns each into the name of the entry it links
 * to.
 */
#include "remote/http/IndexListing.h"

#include "core/text/PercentEncoding.h"
#include "fs/AsciiCase.h"

#include <optional>

namespace rotaplan::http {

namespace {

std::optional<std::string> linkedName(std::string_view link) {
    // A scheme means another site and a query means a sorting link; neither names an entry.
    if (link.find("://") != std::string_view::npos || link.find('?') != std::string_view::npos)
        return std::nullopt;
    link = link.substr(0, link.find('#'));
    if (link.ends_with('/'))
        link.remove_suffix(1);
    // Keeps the last segment; with no '/', npos + 1 wraps to 0 and the whole link stays.
    // "sub%20dir/" ends as "sub dir".
    link.remove_prefix(link.rfind('/') + 1);
    std::string unescaped;
    for (std::size_t i = 0; i < link.size(); ++i) {
        // The one entity an index writes in a link: '&' that the name's encoding left as it is.
        if (link.substr(i).starts_with("&amp;")) {
            unescaped += '&';
            // With the loop's own increment, this steps past all five bytes of "&amp;".
            i += 4;
        } else {
            unescaped += link[i];
        }
    }
    std::optional<std::string> name = percentDecoded(unescaped);
    if (!name || name->empty() || *name == "." || *name == "..")
        return std::nullopt;
    return name;
}

} // namespace

std::vector<std::string> listedNames(std::string_view page) {
    std::vector<std::string> names;
    // Searched in a lower-case copy so "HREF=" is found too; positions are then read from the page
    // itself.
    const std::string lower = fs::lowerAscii(page);
    for (std::size_t at = lower.find("href="); at != std::string::npos;
         at = lower.find("href=", at + 1)) {
        const std::size_t open = at + 5;
        // Unquoted values are skipped; an unclosed quote ends the scan.
        if (open >= page.size() || (page[open] != '"' && page[open] != '\''))
            continue;
        const std::size_t close = page.find(page[open], open + 1);
        if (close == std::string_view::npos)
            break;
        if (std::optional<std::string> name = linkedName(page.substr(open + 1, close - open - 1)))
            names.push_back(std::move(*name));
    }
    return names;
}

} // namespace rotaplan::http
