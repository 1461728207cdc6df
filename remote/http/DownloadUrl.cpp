/*
 * URL and path helpers for mirror requests, with curl's URL parser used to pull out hosts.
 */
#include "remote/http/DownloadUrl.h"

#include "core/text/PercentEncoding.h"
#include "fs/AsciiCase.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace rotaplan::http {

std::string downloadUrl(std::string_view base, std::string_view path) {
    std::string url(base);
    // A base already ending in '/' gets no second one.
    if (!url.ends_with('/'))
        url += '/';
    return url + percentEncoded(path);
}

bool requestable(std::string_view path) {
    return std::none_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7F || c == '?' || c == '#' || c == '%';
    });
}

std::vector<std::string> lowerCaseNames(std::string_view path) {
    std::vector<std::string> names;
    const std::string lower = fs::lowerAscii(path);
    if (lower != path)
        names.push_back(lower);
    // With no '/', npos + 1 wraps to 0 and the whole path is the name. For "Maps/De_Dust.bsp" the
    // candidates are "maps/de_dust.bsp", then "Maps/de_dust.bsp".
    const std::size_t nameStart = path.rfind('/') + 1;
    std::string lowerName =
        std::string(path.substr(0, nameStart)) + fs::lowerAscii(path.substr(nameStart));
    if (lowerName != path && lowerName != lower)
        names.push_back(std::move(lowerName));
    return names;
}

std::optional<std::string> hostOf(const std::string& url) {
    // The parsed URL handle is freed by curl_url_cleanup on every return; the host string curl
    // hands back is freed once copied.
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
    char* host = nullptr;
    if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return std::nullopt;
    std::string text = fs::lowerAscii(host);
    curl_free(host);
    return text;
}

} // namespace rotaplan::http
