/*
 * Checks files against an HTTP download mirror: each path gets a HEAD request, a one-byte request
 * where HEAD is refused or gives no size, and same-host redirects are followed up to a bound. A
 * path answered with an error is tried in lower-case forms, then looked up in the mirror's folder
 * index pages level by level to find it in another letter case. A RequestPool runs the requests,
 * each tagged with the index of its Ask, and one deadline bounds all of it. Failures that say the
 * mirror itself can't be reached stop the pool and replace the per-file findings.
 */
#include "remote/http/MirrorCheck.h"

#include "fs/AsciiCase.h"
#include "remote/http/DownloadUrl.h"
#include "remote/http/IndexListing.h"
#include "remote/http/RequestPool.h"

#include <algorithm>
#include <map>

namespace rotaplan::http {

namespace {

// Redirects followed for one ask; a sixth is not followed.
constexpr int kMostRedirects = 5;

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isPage(const std::string& contentType) {
    const std::string type = fs::lowerAscii(contentType);
    return type.starts_with("text/html") || type.starts_with("application/xhtml+xml");
}

bool namesPage(const std::string& path) {
    const std::string lower = fs::lowerAscii(path);
    return lower.ends_with(".html") || lower.ends_with(".htm");
}

// Failures that say the mirror as a whole can't be reached; any other curl failure counts against
// the single file.
std::optional<MirrorUnreachable> unreachableBy(CURLcode code) {
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return MirrorUnreachable::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return MirrorUnreachable::NoConnection;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return MirrorUnreachable::Tls;
    default:
        return std::nullopt;
    }
}

// "maps/a.bsp" gives {"maps", "a.bsp"}; a path with no '/' gives itself alone.
std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> segments;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        segments.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            return segments;
        start = slash + 1;
    }
}

// The listed name that is `name`, else one that is in another letter case.
const std::string* listedAs(const std::vector<std::string>& names, const std::string& name) {
    const auto exact = std::find(names.begin(), names.end(), name);
    if (exact != names.end())
        return &*exact;
    const auto other = std::find_if(names.begin(), names.end(), [&](const std::string& listed) {
        return fs::equalIgnoringAsciiCase(listed, name);
    });
    return other != names.end() ? &*other : nullptr;
}

// One check's state: asks_ grows as requests are made, and states_ holds one FileState per file,
// in the order of files_.
class Check {
public:
    // The bound grows with the file count: a time bound of 10 s and 1 s per file gives 40 s for 30
    // files. deadline_ is declared after bound_, so it is set from it.
    Check(const std::string& baseUrl, const std::vector<MirrorFile>& files,
          const MirrorOptions& options)
        : base_(baseUrl), files_(files), states_(files.size()), pool_(options),
          bound_(options.timeBound + options.timePerFile * static_cast<std::int64_t>(files.size())),
          deadline_(std::chrono::steady_clock::now() + bound_) {}

    MirrorReport run();

private:
    enum class Purpose { Exact, OtherCase };
    struct Ask {
        std::size_t file = 0;
        Purpose purpose = Purpose::Exact;
        // The path asked for, in the letter case asked.
        std::string name;
        // The redirects already followed to reach this ask's URL.
        int hops = 0;
    };
    // settled means nothing more will be asked for the file; a settled file without a finding
    // matched the mirror.
    struct FileState {
        std::optional<MirrorFinding> finding;
        bool settled = false;
        // The exact path's error status, which a finding of another case keeps.
        long status = 0;
        // The lower-case forms still to try, nextOther indexing the next; needsListing marks a
        // file for the index walk, and listed marks that the walk is done for it.
        std::vector<std::string> otherNames;
        std::size_t nextOther = 0;
        bool needsListing = false;
        bool listed = false;
    };

    void ask(Ask what, std::string url, RequestKind kind);
    void answered(const Request& request, const Answer& answer);
    void answeredOk(const Ask& what, const Request& request, const Answer& answer);
    void askOtherCase(std::size_t file);
    MirrorFinding& settle(std::size_t file, MirrorFault fault, long status = 0);
    void settleUnanswered(const std::vector<Request>& unanswered);
    void walkListings();
    std::string urlOf(std::size_t file) const { return downloadUrl(base_, files_[file].path); }
    const std::function<void(const Request&, const Answer&)> answer_ =
        [this](const Request& request, const Answer& answer) { answered(request, answer); };

    std::string base_;
    const std::vector<MirrorFile>& files_;
    std::vector<FileState> states_;
    std::vector<Ask> asks_;
    RequestPool pool_;
    std::chrono::milliseconds bound_;
    std::chrono::steady_clock::time_point deadline_;
    MirrorReport report_;
    bool answeredAny_ = false;
    std::string firstFailure_;
};

// The tag is the ask's index in asks_, which only grows, so a tag stays valid as further asks are
// added.
void Check::ask(Ask what, std::string url, RequestKind kind) {
    asks_.push_back(std::move(what));
    pool_.add({std::move(url), kind, asks_.size() - 1});
}

// Replaces any earlier finding and returns it so the caller can add the detail that fits the
// fault.
MirrorFinding& Check::settle(std::size_t file, MirrorFault fault, long status) {
    FileState& state = states_[file];
    state.settled = true;
    state.finding =
        MirrorFinding{file, files_[file].path, fault, urlOf(file), status, {}, 0, {}, {}};
    return *state.finding;
}

// Tries the next lower-case form, then asks for the index walk, and once the walk has also failed
// settles the file as Missing with the exact path's status.
void Check::askOtherCase(std::size_t file) {
    FileState& state = states_[file];
    if (state.nextOther < state.otherNames.size()) {
        const std::string& name = state.otherNames[state.nextOther++];
        ask({file, Purpose::OtherCase, name, 0}, downloadUrl(base_, name), RequestKind::Head);
    } else if (!state.listed) {
        state.needsListing = true;
    } else {
        settle(file, MirrorFault::Missing, state.status);
    }
}

void Check::answered(const Request& request, const Answer& answer) {
    // A copy, since ask below adds to asks_ and may move the element a reference would point to.
    const Ask what = asks_[request.tag];
    if (answer.code != CURLE_OK) {
        // The pool is stopped; run then keeps only Unrequestable findings.
        if (const std::optional<MirrorUnreachable> why = unreachableBy(answer.code)) {
            report_.unreachable = why;
            report_.unreachableDetail = answer.error;
            pool_.stop();
            return;
        }
        if (firstFailure_.empty())
            firstFailure_ = answer.error;
        // The path itself was answered: another case that is not is no file there.
        if (what.purpose == Purpose::OtherCase)
            askOtherCase(what.file);
        else
            settle(what.file, MirrorFault::NoAnswer).detail = answer.error;
        return;
    }
    answeredAny_ = true;
    if (isRedirect(answer.status) && !answer.location.empty()) {
        // Hosts are compared in lower case; leaving the base's host settles an exact path as
        // RedirectedElsewhere, but only moves another case on to the next candidate.
        if (hostOf(answer.location) != hostOf(base_)) {
            if (what.purpose == Purpose::Exact)
                settle(what.file, MirrorFault::RedirectedElsewhere, answer.status).redirectTarget =
                    answer.location;
            else
                askOtherCase(what.file);
        } else if (what.hops >= kMostRedirects) {
            if (what.purpose == Purpose::Exact)
                settle(what.file, MirrorFault::Missing, answer.status).detail =
                    "more than " + std::to_string(kMostRedirects) + " redirects";
            else
                askOtherCase(what.file);
        } else {
            Ask next = what;
            ++next.hops;
            ask(std::move(next), answer.location, request.kind);
        }
        return;
    }
    // Refused HEAD: 405 Method Not Allowed, 501 Not Implemented.
    if (request.kind == RequestKind::Head && (answer.status == 405 || answer.status == 501)) {
        // The same URL is asked again for its first byte, with hops kept.
        ask(what, request.url, RequestKind::FirstByte);
        return;
    }
    if (answer.status >= 200 && answer.status < 300) {
        answeredOk(what, request, answer);
        return;
    }
    // Only the exact path's error sets the status the finding keeps and the lower-case forms to
    // try; a failed other case just moves on.
    if (what.purpose == Purpose::Exact) {
        FileState& state = states_[what.file];
        state.status = answer.status;
        state.otherNames = lowerCaseNames(files_[what.file].path);
    }
    askOtherCase(what.file);
}

void Check::answeredOk(const Ask& what, const Request& request, const Answer& answer) {
    const MirrorFile& file = files_[what.file];
    // Servers that answer every path with a page of their own: that page is no file.
    if (isPage(answer.contentType) && !namesPage(what.name)) {
        if (what.purpose == Purpose::Exact)
            settle(what.file, MirrorFault::HtmlPage, answer.status).detail = answer.contentType;
        else
            askOtherCase(what.file);
        return;
    }
    if (what.purpose == Purpose::OtherCase) {
        // The exact path's status is kept, so the finding shows both how the given path failed and
        // which name the mirror holds.
        settle(what.file, MirrorFault::LetterCase, states_[what.file].status).otherName = what.name;
        return;
    }
    // A HEAD answer without a size is asked again for the first byte to learn it; a size still
    // unknown after that counts as a match.
    if (!answer.size && request.kind == RequestKind::Head) {
        ask(what, request.url, RequestKind::FirstByte);
        return;
    }
    if (answer.size && *answer.size != file.size)
        settle(what.file, MirrorFault::SizeDiffers, answer.status).mirrorSize = *answer.size;
    else
        states_[what.file].settled = true;
}

// Runs over the requests the deadline left open; a file with several open requests is settled
// once, and files already settled are left as they are.
void Check::settleUnanswered(const std::vector<Request>& unanswered) {
    for (const Request& request : unanswered) {
        const std::size_t file = asks_[request.tag].file;
        if (states_[file].settled)
            continue;
        const std::string why =
            "no answer within the check's " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound_).count()) + " s";
        settle(file, MirrorFault::NoAnswer).detail = why;
        if (firstFailure_.empty())
            firstFailure_ = why;
    }
}

// Finds another letter case of each path still missing by the mirror's folder indexes, a
// folder a level: the first level's indexes all at once, then the next.
void Check::walkListings() {
    std::vector<std::size_t> walking;
    for (std::size_t file = 0; file < files_.size(); ++file) {
        if (states_[file].needsListing && !states_[file].settled)
            walking.push_back(file);
    }
    // Each file's path as resolved so far, in the mirror's letter case; empty at first, so the
    // first level asks for the base's own index.
    std::vector<std::string> resolved(files_.size());
    for (std::size_t level = 0; !walking.empty() && !report_.unreachable; ++level) {
        std::vector<std::string> folders;
        std::map<std::string, std::optional<std::vector<std::string>>> listings;
        for (const std::size_t file : walking) {
            const std::string url = downloadUrl(base_, resolved[file]);
            // A folder shared by several files is asked for once per level; its tag indexes
            // folders, not asks_.
            if (listings.emplace(url, std::nullopt).second) {
                folders.push_back(url);
                pool_.add({url, RequestKind::Page, folders.size() - 1});
            }
        }
        pool_.run(deadline_, [&](const Request& request, const Answer& answer) {
            // A listing that fails or is not a 2xx stays without names, and the files in that
            // folder are settled as Missing below.
            if (answer.code == CURLE_OK && answer.status >= 200 && answer.status < 300)
                listings[folders[request.tag]] = listedNames(answer.body);
        });
        std::vector<std::size_t> deeper;
        for (const std::size_t file : walking) {
            FileState& state = states_[file];
            const std::vector<std::string> segments = segmentsOf(files_[file].path);
            const auto& names = listings[downloadUrl(base_, resolved[file])];
            const std::string* name = names ? listedAs(*names, segments[level]) : nullptr;
            if (name == nullptr) {
                settle(file, MirrorFault::Missing, state.status);
                continue;
            }
            // The name as listed is carried on, so the next level asks in the mirror's case:
            // "Maps/De.bsp", with "maps" at the top and "de.bsp" in it, resolves to "maps/de.bsp",
            // which is then asked by HEAD.
            resolved[file] += *name;
            if (level + 1 < segments.size()) {
                resolved[file] += '/';
                deeper.push_back(file);
                continue;
            }
            state.listed = true;
            // Resolving back to the given path means the exact case was listed yet already failed,
            // so nothing new is tried.
            if (resolved[file] == files_[file].path)
                settle(file, MirrorFault::Missing, state.status);
            else
                ask({file, Purpose::OtherCase, resolved[file], 0},
                    downloadUrl(base_, resolved[file]), RequestKind::Head);
        }
        walking = std::move(deeper);
    }
    settleUnanswered(pool_.run(deadline_, answer_));
}

MirrorReport Check::run() {
    // With no "://", npos + 3 wraps to 2 and two bytes are compared, which match neither scheme. A
    // bad scheme still lets unrequestable paths be settled, but no request is run.
    const std::string scheme = fs::lowerAscii(base_.substr(0, base_.find("://") + 3));
    if (scheme != "http://" && scheme != "https://") {
        report_.unreachable = MirrorUnreachable::BadAddress;
        report_.unreachableDetail = "the address does not start with http:// or https://";
    }
    bool asked = false;
    for (std::size_t file = 0; file < files_.size(); ++file) {
        if (!requestable(files_[file].path)) {
            settle(file, MirrorFault::Unrequestable);
            continue;
        }
        ask({file, Purpose::Exact, files_[file].path, 0}, urlOf(file), RequestKind::Head);
        asked = true;
    }
    if (!report_.unreachable)
        settleUnanswered(pool_.run(deadline_, answer_));
    if (!report_.unreachable)
        walkListings();
    // Asks were made but the mirror answered none: the first failure stands for the whole report.
    if (!report_.unreachable && asked && !answeredAny_) {
        report_.unreachable = MirrorUnreachable::NoAnswer;
        report_.unreachableDetail = firstFailure_;
    }
    // When the mirror can't be reached, only Unrequestable findings are kept, since they come from
    // the path alone.
    for (const FileState& state : states_) {
        if (state.finding &&
            (!report_.unreachable || state.finding->fault == MirrorFault::Unrequestable))
            report_.findings.push_back(*state.finding);
    }
    return std::move(report_);
}

} // namespace

MirrorReport checkMirror(const std::string& baseUrl, const std::vector<MirrorFile>& files,
                         const MirrorOptions& options) {
    return Check(baseUrl, files, options).run();
}

} // namespace rotaplan::http
