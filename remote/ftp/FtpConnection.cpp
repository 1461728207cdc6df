#include "remote/ftp/FtpConnection.h"

#include "core/text/PercentEncoding.h"
#include "fs/AccessError.h"
#include "remote/common/ListingBound.h"
#include "remote/common/RemoteBounds.h"
#include "remote/common/SizeMismatch.h"
#include "remote/ftp/NetrcCheck.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace rotaplan::ftp {

namespace {

constexpr int kMostPasswordTries = 3;
// A listing line longer than this is no listing line.
constexpr std::size_t kLongestLine = 64 * 1024;

struct CurlSetup {
    CurlSetup() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// A function-local static, so curl_global_init runs on the first connection made; the language
// makes that first run happen only once, even across threads.
void setupCurlOnce() { static const CurlSetup setup; }

// Prints the name in RFC 2253 form into a memory BIO; the unique_ptr frees the BIO on every
// return, and an empty print gives "".
std::string nameText(const X509_NAME* name) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// Gives "SHA256:" followed by the digest bytes as uppercase hex pairs joined by ':'. A failed
// digest gives "", which checkCertificate never accepts as a remembered match.
std::string fingerprintOf(const X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &size) != 1)
        return {};
    std::string text = "SHA256:";
    // Two hex digits, a colon and the terminating null.
    char pair[4];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, i + 1 < size ? "%02X:" : "%02X", digest[i]);
        text += pair;
    }
    return text;
}

// A host given as an IP literal is matched against the certificate's IP entries; otherwise it is
// matched as a DNS name. Either match is enough.
bool madeOutFor(X509* certificate, const std::string& host) {
    return X509_check_ip_asc(certificate, host.c_str(), 0) == 1 ||
           X509_check_host(certificate, host.c_str(), host.size(), 0, nullptr) == 1;
}

// OpenSSL calls this in place of its own chain check; a return of 1 lets the handshake go on, and
// 0 ends it.
int verifyChain(X509_STORE_CTX* store, void* connection) {
    return static_cast<FtpConnection*>(connection)->checkCertificate(store);
}

// libcurl calls this with the SSL_CTX before each handshake. With no authorities file the system's
// default store is loaded; with one, that file alone is loaded.
CURLcode sslContextReady(CURL*, void* context, void* connection) {
    auto* ssl = static_cast<SSL_CTX*>(context);
    const std::string& authorities = static_cast<FtpConnection*>(connection)->authoritiesFile();
    if (authorities.empty())
        SSL_CTX_set_default_verify_paths(ssl);
    else
        SSL_CTX_load_verify_locations(ssl, authorities.c_str(), nullptr);
    // The chain is judged here, by the authorities or the user's acceptance, and a refusal
    // ends the handshake before anything is sent.
    SSL_CTX_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    // The FtpConnection arrives here through CURLOPT_SSL_CTX_DATA, set in prepare().
    SSL_CTX_set_cert_verify_callback(ssl, verifyChain, connection);
    return CURLE_OK;
}

// The sink decides whether to go on. Returning 0, which is less than the bytes given, makes
// libcurl abort with CURLE_WRITE_ERROR; that is how download()'s size bound and list()'s limits
// stop a transfer.
std::size_t takeBytes(char* data, std::size_t size, std::size_t count, void* sink) {
    const std::size_t bytes = size * count;
    return (*static_cast<std::function<bool(std::string_view)>*>(sink))({data, bytes}) ? bytes : 0;
}

// Copies what fits into libcurl's buffer and advances the view. Once the view is empty it returns
// 0, which ends the upload: with 10000 bytes left and room for 16384, it gives 10000, then 0.
std::size_t giveBytes(char* data, std::size_t size, std::size_t count, void* source) {
    auto& rest = *static_cast<std::string_view*>(source);
    const std::size_t given = std::min(size * count, rest.size());
    std::copy_n(rest.data(), given, data);
    rest.remove_prefix(given);
    return given;
}

// What a request without a body still writes: the facts of a file, as HTTP headers.
std::size_t dropBytes(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Keeps each line the server sends on the control connection.
std::size_t takeReply(char* data, std::size_t size, std::size_t count, void* lines) {
    // libcurl calls a header function once per reply line, so each call adds one line, its CR and
    // LF stripped.
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    static_cast<std::vector<std::string>*>(lines)->emplace_back(line);
    // Returning less than the whole count would abort the request.
    return size * count;
}

// The last line of each reply: "250 Rename successful."
std::vector<std::string> finalReplies(const std::vector<std::string>& lines) {
    // Only the last line of a reply has three digits and then a space. With "211-Features:", "
    // MLST type;size;" and "211 End", only "211 End" is kept.
    std::vector<std::string> replies;
    for (const std::string& line : lines) {
        if (line.size() >= 4 && line[3] == ' ' &&
            line.substr(0, 3).find_first_not_of("0123456789") == std::string::npos)
            replies.push_back(line);
    }
    return replies;
}

// libcurl reports running totals for this transfer; any nonzero return aborts it with
// CURLE_ABORTED_BY_CALLBACK, which describe() tells apart through tooSlow_.
int reportProgress(void* connection, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    return static_cast<FtpConnection*>(connection)
                   ->progressed(static_cast<std::uint64_t>(received + sent))
               ? 0
               : 1;
}

// The result of curl_easy_setopt is dropped here; the one option whose refusal matters is checked
// directly in prepare().
template <typename Value> void set(CURL* handle, CURLoption option, Value value) {
    curl_easy_setopt(handle, option, value);
}

// libcurl before 8.9 can close a TLS 1.3 data connection before the last bytes of an upload
// are out (curl/curl#13904): at most TLS 1.2 there.
long tlsVersions() {
    const long least = CURL_SSLVERSION_TLSv1_2;
    // CURL_SSLVERSION_MAX_TLSv1_2, spelled without the enum arithmetic it is made of.
    const long most = least << 16;
    return curl_version_info(CURLVERSION_NOW)->version_num < 0x080900 ? least | most : least;
}

// Rounds up, so a limit is never shortened, and gives at least 1: 1500 ms gives 2, and 200 ms or 0
// ms gives 1.
long seconds(std::chrono::milliseconds limit) {
    return std::max(1L, static_cast<long>((limit.count() + 999) / 1000));
}

} // namespace

// The order matters. The port must be set before implicitTls_ is decided. netrc must be checked,
// and the handle made, before the first perform(), because prepare() reads netrcUsed_ and
// netrcPath_. That first request logs in, so a rejected certificate or login already throws here.
FtpConnection::FtpConnection(std::string address, const RemoteAddress& remote, Prompter& prompter,
                             FtpOptions options, remote::OperationClock& clock)
    : address_(std::move(address)), remote_(remote), prompter_(prompter),
      options_(std::move(options)), known_(options_.knownCertificatesPath), clock_(clock) {
    setupCurlOnce();
    if (remote_.port == 0)
        remote_.port = remote_.scheme == "ftps" ? 990 : 21;
    // ftps:// on port 990 is implicit TLS; elsewhere it asks for TLS with AUTH TLS, as ftp://
    // does, and requires it.
    implicitTls_ = remote_.scheme == "ftps" && remote_.port == 990;
    // A netrc others can write is ignored entirely; one others can only read is still used, with a
    // note.
    const NetrcCheck netrc = checkNetrc(options_.netrcPath);
    netrcPath_ = netrc.path;
    netrcUsed_ = netrc.trust != NetrcCheck::Trust::WritableByOthers;
    if (netrc.trust == NetrcCheck::Trust::WritableByOthers)
        note(address_ + ": " + netrc.path + " is not used: others can write it, and so choose " +
             "the password sent and the server it goes to");
    if (netrc.trust == NetrcCheck::Trust::ReadableByOthers)
        note(address_ + ": " + netrc.path + " can be read by others, and its passwords with " +
             "it; make it yours alone (chmod 600)");
    handle_.reset(curl_easy_init());
    if (!handle_)
        throw AccessError(address_ + ": the network library could not start");
    // FEAT tells whether the server lists with MLSD, which some answer only after a delay when
    // they don't.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> features(
        curl_slist_append(nullptr, "*FEAT"), curl_slist_free_all);
    // NOBODY on the login folder's URL runs only the login and the quoted FEAT, whose reply lines
    // collect in lines_.
    const CURLcode code = perform([&](CURL* handle) {
        set(handle, CURLOPT_URL, url("", true).c_str());
        set(handle, CURLOPT_NOBODY, 1L);
        set(handle, CURLOPT_QUOTE, features.get());
    });
    if (code != CURLE_OK)
        throw AccessError(address_ + ": " + describe(code));
    // FEAT lists each feature on its own line starting with a space; MLST there suggests MLSD,
    // which list() tries first and confirms or replaces.
    const auto mlst = std::find_if(lines_.begin(), lines_.end(), [](const std::string& line) {
        return line.starts_with(" MLST") || line.starts_with(" mlst");
    });
    listCommand_ = mlst != lines_.end() ? ListCommand::Mlsd : ListCommand::List;
    // libcurl's entry path is the folder the login left the session in; isFolder() returns there
    // after each CWD.
    char* entry = nullptr;
    if (curl_easy_getinfo(handle_.get(), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        entryPath_ = entry;
}

FtpConnection::~FtpConnection() = default;

std::string FtpConnection::hostPort() const {
    // An IPv6 literal holds ':', so it is put in brackets to keep it apart from the port.
    const bool v6 = remote_.host.find(':') != std::string::npos;
    return (v6 ? "[" + remote_.host + "]" : remote_.host) + ":" + std::to_string(remote_.port);
}

// The user is percent-encoded into the URL, but no password is ever placed in it; prepare() passes
// the password through CURLOPT_PASSWORD instead.
std::string FtpConnection::url(const std::string& path, bool folder) const {
    // The user in the URL, where curl looks the password up in netrc.
    std::string text = (implicitTls_ ? "ftps://" : "ftp://") +
                       (remote_.user.empty() ? std::string() : percentEncoded(remote_.user) + "@") +
                       hostPort() + "/";
    // "%2F" starts an absolute path; a path without it is relative to the login folder.
    if (path.starts_with('/'))
        text += "%2F" + percentEncoded(std::string_view(path).substr(1));
    else
        text += percentEncoded(path);
    // A trailing '/' tells libcurl the path is a folder, to list or to run commands in, not a file
    // to fetch.
    if (folder && !text.ends_with('/'))
        text += '/';
    return text;
}

void FtpConnection::prepare() {
    CURL* handle = handle_.get();
    // curl_easy_reset clears every option, so each request starts from the same settings plus what
    // its configure sets, and nothing leaks from the request before.
    curl_easy_reset(handle);
    // Cleared so that describe() falls back to curl_easy_strerror when this request writes no
    // error text.
    errorBuffer_[0] = '\0';
    lines_.clear();
    rejected_.reset();
    // libcurl's progress totals restart with each transfer, so the last total seen must restart
    // too.
    transferred_ = 0;
    tooSlow_ = false;
    refused_ = false;
    set(handle, CURLOPT_ERRORBUFFER, errorBuffer_);
    set(handle, CURLOPT_HEADERFUNCTION, takeReply);
    set(handle, CURLOPT_HEADERDATA, &lines_);
    set(handle, CURLOPT_WRITEFUNCTION, dropBytes);
    set(handle, CURLOPT_NOPROGRESS, 0L);
    set(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    set(handle, CURLOPT_XFERINFODATA, this);
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    set(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectLimit.count()));
    set(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds(options_.stallLimit));
    set(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(handle, CURLOPT_LOW_SPEED_TIME, seconds(options_.stallLimit));
    set(handle, CURLOPT_USE_SSL, static_cast<long>(tls_));
    set(handle, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    set(handle, CURLOPT_SSLVERSION, tlsVersions());
    set(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    set(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    // Without this hook nothing would check the certificate: a libcurl that can't take it
    // connects to no one.
    if (curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, sslContextReady) != CURLE_OK)
        throw AccessError(address_ + ": this libcurl can't check certificates (it is not "
                                     "built with OpenSSL)");
    set(handle, CURLOPT_SSL_CTX_DATA, this);
    set(handle, CURLOPT_NETRC,
        static_cast<long>(netrcUsed_ ? CURL_NETRC_OPTIONAL : CURL_NETRC_IGNORED));
    // An empty path leaves libcurl to find its default netrc.
    if (!netrcPath_.empty())
        set(handle, CURLOPT_NETRC_FILE, netrcPath_.c_str());
    // Set on every request once a password was typed, so later requests log in without asking
    // again.
    if (password_)
        set(handle, CURLOPT_PASSWORD, password_->c_str());
}

// configure runs after prepare(), so its options land on the freshly reset handle and override the
// defaults.
CURLcode FtpConnection::performOnce(const Configure& configure) {
    prepare();
    configure(handle_.get());
    return curl_easy_perform(handle_.get());
}

// Each pass reruns configure in full, so configure must restore everything it uses, as upload()
// does with its view. lastError_ keeps the message for callers that throw their own, such as
// commands() and isFolder().
CURLcode FtpConnection::perform(const Configure& configure) {
    for (;;) {
        const CURLcode code = performOnce(configure);
        if (code == CURLE_OK || !mended(code)) {
            lastError_ = code == CURLE_OK ? std::string() : describe(code);
            return code;
        }
    }
}

// Cancelling stops any transfer at its next progress report.
bool FtpConnection::progressed(std::uint64_t transferred) {
    if (cancelled_)
        return false;
    // Only the growth since the last report is charged. A total that goes back, such as 100 after
    // 150, charges nothing; reports of 4096 and then 10000 charge 4096, then 5904.
    clock_.moved(transferred - std::min(transferred, transferred_));
    transferred_ = std::max(transferred, transferred_);
    const auto deadline = clock_.deadline();
    // With no deadline, when there is no operation or a pause lasts, a transfer is never too slow.
    tooSlow_ = deadline && remote::OperationClock::Clock::now() >= *deadline;
    return !tooSlow_;
}

// A certificate is accepted when its chain verifies against the loaded authorities and it is made
// out for the host, or when its fingerprint equals the one remembered for hostPort(). Otherwise
// its facts are kept in rejected_ for mended(), and the handshake fails.
int FtpConnection::checkCertificate(void* storeContext) {
    auto* store = static_cast<X509_STORE_CTX*>(storeContext);
    X509* certificate = X509_STORE_CTX_get0_cert(store);
    if (certificate == nullptr)
        return 0;
    std::string why;
    if (X509_verify_cert(store) == 1) {
        if (madeOutFor(certificate, remote_.host))
            return 1;
        why = "it is not made out for " + remote_.host;
    } else {
        why = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
    }
    CertificateFacts facts{hostPort(), nameText(X509_get_subject_name(certificate)),
                           nameText(X509_get_issuer_name(certificate)), fingerprintOf(certificate),
                           why};
    const std::optional<std::string> known = known_.fingerprintOf(facts.host);
    if (known && *known == facts.fingerprint && !facts.fingerprint.empty())
        return 1;
    // A remembered fingerprint that differs is a changed certificate, which mended() refuses
    // outright rather than asking about.
    certificateChanged_ = known.has_value();
    rejected_ = std::move(facts);
    X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
    return 0;
}

bool FtpConnection::mended(CURLcode code) {
    if (cancelled_ || tooSlow_)
        return false;
    if (rejected_) {
        const CertificateFacts facts = *rejected_;
        if (certificateChanged_)
            throw AccessError(
                address_ + ": WARNING: the certificate of " + facts.host +
                " has changed since it was accepted (now " + facts.fingerprint +
                "). Someone may be listening in, or the server's certificate was replaced. "
                "The connection was refused; if the change is expected, remove the line of " +
                facts.host + " from " + knownCertificatesName() + ".");
        const auto userAccepts = [&] {
            // The pause keeps the time the user takes to answer off the operation's deadline.
            const remote::OperationClock::Pause pause(clock_);
            return prompter_.acceptNewCertificate(facts);
        };
        // The option accepts without asking, and the short-circuit then skips the prompter.
        if (!options_.acceptNewCertificate && !userAccepts()) {
            std::string message = address_ + ": the certificate of " + facts.host +
                                  " is not trusted (" + facts.whyUntrusted + "). Its " +
                                  facts.fingerprint + ", subject " + facts.subject + ".";
            if (!options_.untrustedCertificateAdvice.empty())
                message += " " + options_.untrustedCertificateAdvice;
            throw AccessError(message);
        }
        // On the rerun, checkCertificate() finds this fingerprint remembered for the host and
        // accepts it.
        known_.remember(facts.host, facts.fingerprint);
        return true;
    }
    if (code == CURLE_USE_SSL_FAILED && remote_.scheme == "ftp" && tls_ != CURLUSESSL_NONE) {
        // Once a certificate was accepted here, TLS is what this server speaks: one that
        // refuses it may be another, and gets nothing, the password least of all.
        if (const std::optional<std::string> pinned = known_.fingerprintOf(hostPort()))
            throw AccessError(
                address_ + ": WARNING: the server at " + hostPort() +
                " refuses TLS, though its certificate (" + *pinned +
                ") was accepted and is remembered. Someone may be listening in. The "
                "connection was refused and no password was sent; if the server gave up TLS, "
                "remove the line of " +
                hostPort() + " from " + knownCertificatesName() + ".");
        // Said before the login that follows, not after it.
        note(address_ + ": the server offers no TLS; the password and the files cross the " +
             "network unencrypted");
        // prepare() reads tls_, so every later request on this connection runs without TLS, and
        // this branch cannot be taken twice.
        tls_ = CURLUSESSL_NONE;
        return true;
    }
    if (code != CURLE_LOGIN_DENIED)
        return false;
    const std::string account = remote_.scheme + "://" + remote_.user + "@" + hostPort();
    // A refusal after a password was already given tells the prompter that password failed before
    // another is asked.
    if (password_)
        prompter_.secretRefused(account);
    // With no user there is no account to ask a password for. The count covers the connection's
    // whole life: the fourth refusal after three typed passwords throws.
    if (remote_.user.empty() || passwordsAsked_ >= kMostPasswordTries)
        throw AccessError(address_ + ": Login incorrect (" +
                          (lastReply().empty() ? describe(code) : lastReply()) + ")");
    ++passwordsAsked_;
    std::string prompt = "Password for " + remote_.user + "@" + remote_.host;
    if (!encrypted())
        prompt += " (sent unencrypted: the server offers no TLS)";
    {
        const remote::OperationClock::Pause pause(clock_);
        password_ = prompter_.secret({prompt + ": ", account});
    }
    // No password given means the prompter asked nothing or the user declined; the prompter's
    // reason is added to the message.
    if (!password_) {
        const std::string why = prompter_.whyNoSecret();
        throw AccessError(address_ + ": Login incorrect: no password was given." +
                          (why.empty() ? "" : " " + why));
    }
    return true;
}

std::string FtpConnection::knownCertificatesName() const {
    return options_.knownCertificatesPath.empty() ? "the known certificates"
                                                  : options_.knownCertificatesPath;
}

// The last complete reply of the latest request, or "" when the server sent none.
std::string FtpConnection::lastReply() const {
    const std::vector<std::string> replies = finalReplies(lines_);
    return replies.empty() ? std::string() : replies.back();
}

std::string FtpConnection::describe(CURLcode code) const {
    // libcurl's own text for this request is preferred when it wrote one.
    const std::string said = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(code);
    const std::string limit = std::to_string(seconds(options_.stallLimit)) + " s";
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        // progressed() set tooSlow_ when it stopped the transfer; otherwise the abort came from
        // cancellation.
        return tooSlow_ ? clock_.passed() : "Cancelled";
    case CURLE_USE_SSL_FAILED:
        return "The server offers no TLS, which an ftps:// address requires";
    case CURLE_OPERATION_TIMEDOUT:
        // libcurl's low-speed timeout says "too slow", and its connect timeout mentions
        // connecting; any other timeout is the server failing to answer in time.
        if (said.find("too slow") != std::string::npos)
            return "The transfer stopped moving for " + limit;
        if (said.find("onnect") != std::string::npos)
            return "The server could not be reached within " +
                   std::to_string(seconds(options_.connectLimit)) + " s";
        return "The server stopped answering for " + limit;
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
        // For these refusals the server's own reply says more than libcurl's text.
        return lastReply().empty() ? said : "The server answered: " + lastReply();
    default:
        return said;
    }
}

void FtpConnection::fail(const std::string& action, const std::string& shownName,
                         CURLcode code) const {
    throw AccessError(action + " \"" + shownName + "\". " + describe(code));
}

std::optional<RemoteFile> FtpConnection::statFile(const std::string& path,
                                                  const std::string& shownName) {
    // NOBODY with FILETIME on a file URL makes libcurl ask for the size and the time without
    // fetching the file.
    const CURLcode code = perform([&](CURL* handle) {
        set(handle, CURLOPT_URL, url(path, false).c_str());
        set(handle, CURLOPT_NOBODY, 1L);
        set(handle, CURLOPT_FILETIME, 1L);
    });
    // A missing file is no error and yields nothing.
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return std::nullopt;
    if (code != CURLE_OK)
        fail("Cannot open file", shownName, code);
    curl_off_t size = -1;
    curl_off_t modified = -1;
    curl_easy_getinfo(handle_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    // modified stays -1 when the server does not give a time.
    curl_easy_getinfo(handle_.get(), CURLINFO_FILETIME_T, &modified);
    // SIZE answered is what tells a file from a folder.
    if (size < 0)
        return std::nullopt;
    return RemoteFile{static_cast<std::uint64_t>(size), static_cast<std::int64_t>(modified)};
}

// Returns whether both CWDs were accepted; only a failure of the whole request throws, renamed
// with the folder. An empty path is the login folder, so both commands go to the entry path.
bool FtpConnection::isFolder(const std::string& path, const std::string& shownName) {
    // Into the folder and back, so that later relative paths still start at the login folder.
    const std::string back = entryPath_.empty() ? "/" : entryPath_;
    try {
        return commands({"CWD " + (path.empty() ? back : path), "CWD " + back});
    } catch (const AccessError&) {
        throw AccessError("Cannot read folder \"" + shownName + "\". " + lastError_);
    }
}

std::string FtpConnection::download(const std::string& path, const std::string& shownName,
                                    std::uint64_t size) {
    std::string bytes;
    bool tooLarge = false;
    // Refuses a piece that would push the total past kLargestFile even when the server announced
    // no size, which is the case CURLOPT_MAXFILESIZE_LARGE cannot catch.
    std::function<bool(std::string_view)> sink = [&](std::string_view piece) {
        if (bytes.size() + piece.size() > remote::kLargestFile) {
            tooLarge = true;
            return false;
        }
        bytes.append(piece);
        return true;
    };
    const CURLcode code = perform([&](CURL* handle) {
        set(handle, CURLOPT_URL, url(path, false).c_str());
        set(handle, CURLOPT_WRITEFUNCTION, takeBytes);
        set(handle, CURLOPT_WRITEDATA, &sink);
        set(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(remote::kLargestFile));
    });
    if (tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw AccessError("Cannot read file \"" + shownName + "\". " +
                          remote::largerThanTheBound());
    // A partial transfer is let through because the size check below reports it with both counts.
    if (code != CURLE_OK && code != CURLE_PARTIAL_FILE)
        fail("Cannot read file", shownName, code);
    // A transfer may end early and still be called complete.
    if (bytes.size() != size)
        throw AccessError("Cannot read file \"" + shownName + "\". " +
                          (bytes.size() < size ? remote::sentFewerBytes(bytes.size(), size)
                                               : remote::sentMoreBytes(size)));
    return bytes;
}

std::string FtpConnection::downloadRange(const std::string& path, const std::string& shownName,
                                         std::uint64_t offset, std::size_t size) {
    std::string bytes;
    std::function<bool(std::string_view)> sink = [&](std::string_view piece) {
        // Keeps at most size bytes, so whatever a server sends past the range adds nothing; with a
        // partial file accepted, the result may still be shorter.
        bytes.append(piece.substr(0, size - std::min(size, bytes.size())));
        return true;
    };
    // The range is inclusive: offset 100 and size 50 give "100-149".
    const std::string range = std::to_string(offset) + "-" + std::to_string(offset + size - 1);
    const CURLcode code = perform([&](CURL* handle) {
        set(handle, CURLOPT_URL, url(path, false).c_str());
        set(handle, CURLOPT_RANGE, range.c_str());
        set(handle, CURLOPT_WRITEFUNCTION, takeBytes);
        set(handle, CURLOPT_WRITEDATA, &sink);
    });
    if (code != CURLE_OK && code != CURLE_PARTIAL_FILE)
        fail("Cannot read file", shownName, code);
    return bytes;
}

void FtpConnection::upload(const std::string& path, std::string_view bytes,
                           const std::string& shownName) {
    std::string_view rest = bytes;
    const CURLcode code = perform([&](CURL* handle) {
        // Reset within configure, so that a rerun after mended() sends the bytes from the start
        // again.
        rest = bytes;
        set(handle, CURLOPT_URL, url(path, false).c_str());
        set(handle, CURLOPT_UPLOAD, 1L);
        set(handle, CURLOPT_READFUNCTION, giveBytes);
        set(handle, CURLOPT_READDATA, &rest);
        set(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    });
    if (code != CURLE_OK)
        fail("Cannot write file", shownName, code);
}

bool FtpConnection::commands(const std::vector<std::string>& lines) {
    // "*": a refusal does not end the request, which would cost the connection; the replies
    // tell what was refused.
    curl_slist* list = nullptr;
    // A '*' prefix tells libcurl to go on after a refused command rather than fail the request.
    for (const std::string& line : lines)
        list = curl_slist_append(list, ("*" + line).c_str());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list,
                                                                            curl_slist_free_all);
    const CURLcode code = perform([&](CURL* handle) {
        set(handle, CURLOPT_URL, url("", true).c_str());
        set(handle, CURLOPT_NOBODY, 1L);
        set(handle, CURLOPT_QUOTE, list);
    });
    if (code != CURLE_OK)
        throw AccessError(address_ + ": " + lastError_);
    // The commands' replies are the last ones: nothing follows them in a request without a body.
    const std::vector<std::string> replies = finalReplies(lines_);
    if (replies.size() < lines.size()) {
        lastError_ = "The server did not answer every command";
        return false;
    }
    for (auto reply = replies.end() - static_cast<std::ptrdiff_t>(lines.size());
         reply != replies.end(); ++reply) {
        // 2xx and 3xx count as accepted; a 5xx, a permanent refusal, also sets refused_ before
        // false is returned with lastError_.
        if (!reply->starts_with('2') && !reply->starts_with('3')) {
            refused_ = reply->starts_with('5');
            lastError_ = "The server answered: " + *reply;
            return false;
        }
    }
    return true;
}

std::vector<ListedEntry> FtpConnection::list(const std::string& folder,
                                             const std::string& shownName,
                                             const std::function<bool(std::string_view)>& keep) {
    // 500, 501, 502 and 504 mean the server did not take the command itself, so another listing
    // command is worth trying.
    const auto refusedCommand = [&] {
        long reply = 0;
        curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &reply);
        return reply == 500 || reply == 501 || reply == 502 || reply == 504;
    };
    // Not every server gives the mode unasked; "*": one that won't is no failure.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> askForModes(
        curl_slist_append(nullptr, "*OPTS MLST type;size;modify;unix.mode;"), curl_slist_free_all);
    // FEAT only suggests; a command is settled once the server answered it.
    const bool settled = listCommandAnswered_;
    // Starts with the command FEAT suggested or that answered before, and with MLSD when there is
    // neither. Each pass begins with empty entries, an empty partial line and a fresh bound.
    for (ListCommand command = listCommand_.value_or(ListCommand::Mlsd);;) {
        std::vector<ListedEntry> entries;
        std::string partial;
        remote::ListingBound bound(options_.listingLimits, shownName);
        std::size_t unreadable = 0;
        bool tooMany = false;
        const auto line = [&](std::string_view text) {
            // The +1 counts the newline stripped from the line.
            if (!bound.take(text.size() + 1)) {
                tooMany = true;
                return false;
            }
            ParsedLine parsed;
            if (command == ListCommand::Mlsd) {
                parsed = parseMlsdLine(text);
            } else if (command == ListCommand::List) {
                parsed = parseListLine(text);
            } else {
                // NLST lines carry only a name, with no type, size or time to parse.
                if (text.ends_with('\r'))
                    text.remove_suffix(1);
                // Some servers (vsftpd) answer NLST of a folder with the folder in each name.
                text.remove_prefix(std::min(text.size(), text.find_last_of('/') + 1));
                parsed.kind = isPlainName(text) ? LineKind::Entry : LineKind::Ignored;
                parsed.entry = {std::string(text), ListedEntry::Type::Unknown, {}, {}};
            }
            // Unreadable lines are counted for one note below; entries are kept only when keep
            // accepts the name.
            if (parsed.kind == LineKind::Unparsable)
                ++unreadable;
            else if (parsed.kind == LineKind::Entry && keep(parsed.entry.name))
                entries.push_back(std::move(parsed.entry));
            return true;
        };
        std::function<bool(std::string_view)> sink = [&](std::string_view piece) {
            // Pieces split lines anywhere, so the unfinished end of one piece waits in partial for
            // the next. A partial line longer than kLongestLine, or a line the bound refuses,
            // stops the transfer with CURLE_WRITE_ERROR.
            for (std::size_t end; (end = piece.find('\n')) != std::string_view::npos;) {
                const bool going = partial.empty() ? line(piece.substr(0, end))
                                                   : line(partial.append(piece.substr(0, end)));
                partial.clear();
                piece.remove_prefix(end + 1);
                if (!going)
                    return false;
            }
            partial.append(piece);
            return partial.size() <= kLongestLine;
        };
        const CURLcode code = perform([&](CURL* handle) {
            set(handle, CURLOPT_URL, url(folder, true).c_str());
            set(handle, CURLOPT_WRITEFUNCTION, takeBytes);
            set(handle, CURLOPT_WRITEDATA, &sink);
            if (command == ListCommand::Mlsd) {
                set(handle, CURLOPT_CUSTOMREQUEST, "MLSD");
                set(handle, CURLOPT_QUOTE, askForModes.get());
            }
            // Without -a, servers such as vsftpd leave out names that start with a dot, which
            // the leftovers of a save have.
            if (command == ListCommand::List)
                set(handle, CURLOPT_CUSTOMREQUEST, "LIST -a");
            if (command == ListCommand::Nlst)
                set(handle, CURLOPT_DIRLISTONLY, 1L);
        });
        // Checked before the write error, so that a listing stopped by the bound gets the bound's
        // message, not the long-line one.
        if (tooMany)
            bound.refuse();
        if (code == CURLE_WRITE_ERROR)
            throw AccessError("Cannot read folder \"" + shownName +
                              "\". The server's listing holds a line too long to be one");
        // Falls back from MLSD to LIST, and from LIST to NLST, only while unsettled and only when
        // the reply says the command was not understood.
        if (code != CURLE_OK && !settled && command != ListCommand::Nlst && refusedCommand()) {
            command = command == ListCommand::Mlsd ? ListCommand::List : ListCommand::Nlst;
            continue;
        }
        if (code != CURLE_OK) {
            refused_ = lastReply().starts_with('5');
            fail("Cannot read folder", shownName, code);
        }
        // Later listings on this connection use this command without trying the others.
        listCommand_ = command;
        listCommandAnswered_ = true;
        // The last line may arrive without a newline, and it still counts.
        if (!partial.empty())
            line(partial);
        if (unreadable > 0)
            note("Cannot read " + std::to_string(unreadable) + " line" +
                 (unreadable == 1 ? "" : "s") + " of the listing of \"" + shownName +
                 "\"; left out");
        return entries;
    }
}

} // namespace rotaplan::ftp
