#pragma once

#include "remote/http/MirrorOptions.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rotaplan::http {

enum class RequestKind {
    // HEAD: the status and headers, no body.
    Head,
    // GET of the first byte, for a server that refuses HEAD: a server that sends the whole
    // file instead is cut off after its headers.
    FirstByte,
    // GET of a page, kept up to kLargestPage.
    Page,
};

struct Request {
    std::string url;
    RequestKind kind = RequestKind::Head;
    // The asker's own mark, given back with the answer.
    std::size_t tag = 0;
};

struct Answer {
    // CURLE_OK when the server answered; else `error` says what happened.
    CURLcode code = CURLE_OK;
    std::string error;
    long status = 0;
    // The Content-Type header as sent.
    std::string contentType;
    // The whole file's size: Content-Length, or the total of a Content-Range.
    std::optional<std::uint64_t> size;
    // Where a redirect sends the client, made absolute.
    std::string location;
    std::string body;
};

// Requests to one web server, a bounded number at once on connections libcurl keeps open
// between them (and between runs), certificates checked.
class RequestPool {
public:
    // More than any folder index of a game folder: the rest is not read.
    static constexpr std::size_t kLargestPage = 16 * 1024 * 1024;

    explicit RequestPool(const MirrorOptions& options);
    ~RequestPool();
    RequestPool(const RequestPool&) = delete;
    RequestPool& operator=(const RequestPool&) = delete;

    void add(Request request);
    // Asks until every request, also those `answered` adds, has had its answer, the deadline
    // passed or stop() was called. What was not answered then is given back, and dropped here.
    std::vector<Request> run(std::chrono::steady_clock::time_point deadline,
                             const std::function<void(const Request&, const Answer&)>& answered);
    // From `answered`: ends the run.
    void stop() { stopped_ = true; }

    // One request on its way; libcurl's callbacks fill it.
    struct Transfer;

private:
    void start(Request request);
    void finish(Transfer& transfer, CURLcode code);

    const MirrorOptions& options_;
    struct MultiCleanup {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    std::unique_ptr<CURLM, MultiCleanup> multi_;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_;
    std::deque<Request> waiting_;
    std::vector<std::unique_ptr<Transfer>> running_;
    std::vector<CURL*> idle_;
    bool stopped_ = false;
};

} // namespace rotaplan::http
