/*
 * Runs queued HTTP requests to one server through a single libcurl multi handle. add() queues a
 * Request in waiting_, and run() moves queued requests into running_ through start() until
 * inFlight are under way. It then drives libcurl until a transfer completes, fills its Answer in
 * finish() and hands it to the caller's callback. libcurl's header and body callbacks write into
 * the Transfer they were given, and a finished handle goes to idle_ to be reused by a later
 * start(). When the deadline passes or stop() is called, whatever is still running or queued is
 * handed back.
 */
#include "remote/http/RequestPool.h"

#include "fs/AccessError.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <charconv>

namespace rotaplan::http {

// Held by unique_ptr in running_, so its address stays fixed while libcurl keeps pointers to it
// and to errorBuffer, even when running_ grows.
struct RequestPool::Transfer {
    Request request;
    CURL* handle = nullptr;
    Answer answer;
    std::string contentRange;
    // How many body bytes takeBody keeps before cutting the transfer off.
    std::size_t largestBody = 0;
    bool cutShort = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

// The option's result code is not checked.
template <typename Value> void set(CURL* handle, CURLoption option, Value value) {
    curl_easy_setopt(handle, option, value);
}

// Strips leading blanks and tabs and trailing CR, LF and blanks, so " text/html\r\n" becomes
// "text/html".
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

// The total of "bytes 0-0/12345"; nothing for "*" or what is not a range.
std::optional<std::uint64_t> rangeTotal(std::string_view range) {
    const std::size_t slash = range.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view total = range.substr(slash + 1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(total.data(), total.data() + total.size(), value);
    if (total.empty() || error != std::errc{} || end != total.data() + total.size())
        return std::nullopt;
    return value;
}

// libcurl calls this once per header line, the status line included. Returning the full length
// tells it every byte was taken.
std::size_t takeHeader(char* data, std::size_t size, std::size_t count, void* target) {
    auto& transfer = *static_cast<RequestPool::Transfer*>(target);
    const std::string_view line(data, size * count);
    // A new status line starts another response (after "100 Continue"): its headers count.
    if (line.starts_with("HTTP/")) {
        transfer.answer.contentType.clear();
        transfer.contentRange.clear();
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        // Header names are compared lowercased because HTTP header names ignore letter case.
        const std::string name = fs::lowerAscii(line.substr(0, colon));
        if (name == "content-type")
            transfer.answer.contentType = trimmed(line.substr(colon + 1));
        else if (name == "content-range")
            transfer.contentRange = trimmed(line.substr(colon + 1));
    }
    return size * count;
}

// Returning less than `bytes` makes libcurl abort with CURLE_WRITE_ERROR. cutShort lets finish()
// tell this deliberate cut from a real failure. Example: FirstByte allows 1 byte, and a server
// that ignores the range and sends a 16384-byte chunk gives 0 + 16384 > 1, so the transfer is cut.
std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& transfer = *static_cast<RequestPool::Transfer*>(target);
    const std::size_t bytes = size * count;
    if (transfer.answer.body.size() + bytes > transfer.largestBody) {
        transfer.cutShort = true;
        return 0;
    }
    transfer.answer.body.append(data, bytes);
    return bytes;
}

} // namespace

RequestPool::RequestPool(const MirrorOptions& options)
    : options_(options), headers_(nullptr, curl_slist_free_all) {
    // The function-local static runs curl_global_init once per process. If that fails, every pool
    // built later throws too.
    static const CURLcode setup = curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_.reset(setup == CURLE_OK ? curl_multi_init() : nullptr);
    if (!multi_)
        throw AccessError("The network library could not start");
    // An inFlight of 0 is taken as 1, the same floor run() uses, so at least one request can run.
    const long most = static_cast<long>(std::max<std::size_t>(1, options_.inFlight));
    curl_multi_setopt(multi_.get(), CURLMOPT_MAX_HOST_CONNECTIONS, most);
    curl_multi_setopt(multi_.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, most);
    // As the client asks: past any cache, for any type. No compression, so that the sizes are
    // the files' own.
    for (const char* header :
         {"Cache-Control: no-cache", "Accept: text/html,*/*;q=0.9", "Accept-Encoding: identity"})
        headers_.reset(curl_slist_append(headers_.release(), header));
}

RequestPool::~RequestPool() {
    // Each running handle is detached from the multi handle before it is cleaned up; multi_ is
    // cleaned up later, when the members are destroyed.
    for (const auto& transfer : running_) {
        curl_multi_remove_handle(multi_.get(), transfer->handle);
        curl_easy_cleanup(transfer->handle);
    }
    for (CURL* handle : idle_)
        curl_easy_cleanup(handle);
}

void RequestPool::add(Request request) { waiting_.push_back(std::move(request)); }

void RequestPool::start(Request request) {
    CURL* handle = nullptr;
    if (idle_.empty()) {
        handle = curl_easy_init();
        if (!handle)
            throw AccessError("The network library could not start");
    } else {
        handle = idle_.back();
        idle_.pop_back();
        // A reused handle has its old options cleared, and every one is set again below.
        curl_easy_reset(handle);
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->handle = handle;
    // Head and FirstByte allow a single byte: enough for the one-byte range answer, and a full
    // file is cut at its first chunk.
    transfer->largestBody = transfer->request.kind == RequestKind::Page ? kLargestPage : 1;
    set(handle, CURLOPT_PRIVATE, transfer.get());
    set(handle, CURLOPT_URL, transfer->request.url.c_str());
    set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_USERAGENT, options_.userAgent.c_str());
    set(handle, CURLOPT_HTTPHEADER, headers_.get());
    set(handle, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    set(handle, CURLOPT_HEADERFUNCTION, takeHeader);
    set(handle, CURLOPT_HEADERDATA, transfer.get());
    set(handle, CURLOPT_WRITEFUNCTION, takeBody);
    set(handle, CURLOPT_WRITEDATA, transfer.get());
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectLimit.count()));
    set(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.answerLimit.count()));
    // HTTP/2 streams share a connection rather than opening more.
    set(handle, CURLOPT_PIPEWAIT, 1L);
    set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.authoritiesFile.empty())
        set(handle, CURLOPT_CAINFO, options_.authoritiesFile.c_str());
    if (transfer->request.kind == RequestKind::Head)
        set(handle, CURLOPT_NOBODY, 1L);
    if (transfer->request.kind == RequestKind::FirstByte)
        set(handle, CURLOPT_RANGE, "0-0");
    curl_multi_add_handle(multi_.get(), handle);
    running_.push_back(std::move(transfer));
}

void RequestPool::finish(Transfer& transfer, CURLcode code) {
    Answer& answer = transfer.answer;
    // Cut off on purpose once the headers were in: answered.
    answer.code = code == CURLE_WRITE_ERROR && transfer.cutShort ? CURLE_OK : code;
    if (answer.code != CURLE_OK) {
        answer.error = transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer
                                                       : curl_easy_strerror(answer.code);
        return;
    }
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &answer.status);
    // For 206 the Content-Length is only the one byte sent, so the size comes from the
    // Content-Range total. "bytes 0-0/5000" gives 5000, while "*" leaves size empty.
    if (answer.status == 206) {
        answer.size = rangeTotal(transfer.contentRange);
    } else {
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // A length of -1 means it is unknown, and size stays empty.
        if (length >= 0)
            answer.size = static_cast<std::uint64_t>(length);
    }
    // Redirects are not followed here, so libcurl only reports the target.
    char* location = nullptr;
    if (curl_easy_getinfo(transfer.handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr)
        answer.location = location;
}

std::vector<Request>
RequestPool::run(std::chrono::steady_clock::time_point deadline,
                 const std::function<void(const Request&, const Answer&)>& answered) {
    stopped_ = false;
    for (;;) {
        // Requests that `answered` added earlier are in waiting_ and start here.
        while (!stopped_ && running_.size() < std::max<std::size_t>(1, options_.inFlight) &&
               !waiting_.empty()) {
            start(std::move(waiting_.front()));
            waiting_.pop_front();
        }
        const auto now = std::chrono::steady_clock::now();
        // The loop ends with nothing running, that is with waiting_ empty too, on stop() or at the
        // deadline.
        if (running_.empty() || stopped_ || now >= deadline)
            break;
        int active = 0;
        curl_multi_perform(multi_.get(), &active);
        bool finished = false;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto found =
                std::find_if(running_.begin(), running_.end(), [&](const auto& transfer) {
                    return transfer->handle == message->easy_handle;
                });
            if (found == running_.end())
                continue;
            // The transfer leaves running_ before `answered` runs, so the callback can add
            // requests, and the object stays alive until the callback returns.
            std::unique_ptr<Transfer> transfer = std::move(*found);
            running_.erase(found);
            curl_multi_remove_handle(multi_.get(), transfer->handle);
            finish(*transfer, message->data.result);
            idle_.push_back(transfer->handle);
            answered(transfer->request, transfer->answer);
            finished = true;
        }
        // A freed place takes the next request at once, not after the next answer.
        if (finished)
            continue;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // The wait is clamped to 1–1000 ms: never 0, which would spin, and at most a second. With
        // 250 ms left it waits up to 250.
        curl_multi_poll(multi_.get(), nullptr, 0,
                        static_cast<int>(std::clamp<std::int64_t>(wait.count(), 1, 1000)), nullptr);
    }
    // Unfinished handles are detached and kept for reuse, and their Transfers are freed by
    // clear(). Running requests come before waiting ones in the list.
    std::vector<Request> unanswered;
    for (auto& transfer : running_) {
        curl_multi_remove_handle(multi_.get(), transfer->handle);
        idle_.push_back(transfer->handle);
        unanswered.push_back(std::move(transfer->request));
    }
    running_.clear();
    for (Request& request : waiting_)
        unanswered.push_back(std::move(request));
    waiting_.clear();
    return unanswered;
}

} // namespace rotaplan::http
