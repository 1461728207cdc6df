#pragma once

#include "core/folders/Prompter.h"
#include "core/folders/RemoteAddress.h"
#include "remote/common/OperationClock.h"
#include "remote/ftp/FtpListing.h"
#include "remote/ftp/FtpOptions.h"
#include "remote/ftp/KnownCertificates.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotaplan::ftp {

// What a server tells of a file.
struct RemoteFile {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
};

// One control connection to an FTP server through one curl handle, kept open between requests
// and made again when lost. Logs in when made: TLS as the address asks, the certificate checked
// or accepted, the password from netrc or asked for. Paths are the server's: absolute, or
// relative to the login folder. Requests are bounded by the operations of the clock too. Used by
// one thread at a time; cancel() from any.
class FtpConnection {
public:
    FtpConnection(std::string address, const RemoteAddress& remote, Prompter& prompter,
                  FtpOptions options, remote::OperationClock& clock);
    ~FtpConnection();
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    // The size and time of the file; nothing when the server has no file by that path. Throws
    // AccessError naming `shownName` when the server can't be asked.
    std::optional<RemoteFile> statFile(const std::string& path, const std::string& shownName);
    bool isFolder(const std::string& path, const std::string& shownName);
    // The file's bytes, refused beyond kLargestFile, and when there are other than `size` of
    // them, the size the server reported.
    std::string download(const std::string& path, const std::string& shownName, std::uint64_t size);
    std::string downloadRange(const std::string& path, const std::string& shownName,
                              std::uint64_t offset, std::size_t size);
    void upload(const std::string& path, std::string_view bytes, const std::string& shownName);
    // Sends the commands in turn: false, with the server's answer in lastError(), when it refused
    // one; throws AccessError when it could not be asked.
    bool commands(const std::vector<std::string>& lines);
    // The entries of a folder whose names `keep` takes: MLSD, else LIST, else NLST, the first
    // the server offers (FEAT) or answers. Lines that can't be read are left out with a note; a
    // listing beyond the limits is refused.
    std::vector<ListedEntry> list(const std::string& folder, const std::string& shownName,
                                  const std::function<bool(std::string_view)>& keep);

    std::string lastError() const { return lastError_; }
    // Whether the server refused the last command or listing that failed (a 5xx reply).
    bool lastRefused() const { return refused_; }
    bool encrypted() const { return tls_ != CURLUSESSL_NONE; }

    // Ends the running request and those that follow until reset(); any thread.
    void cancel() { cancelled_ = true; }
    void resetCancel() { cancelled_ = false; }
    // Tells the user what did not fail but should be known: TLS not offered, lines left out.
    void note(const std::string& text) { prompter_.tell(text); }

    remote::OperationClock& clock() { return clock_; }
    // Called by curl as a request goes on, with the bytes it moved: false to end it.
    bool progressed(std::uint64_t transferred);
    // Called by OpenSSL while a connection's certificate is checked, against these authorities.
    int checkCertificate(void* storeContext);
    const std::string& authoritiesFile() const { return options_.authoritiesFile; }

private:
    using Configure = std::function<void(CURL*)>;
    CURLcode perform(const Configure& configure);
    CURLcode performOnce(const Configure& configure);
    void prepare();
    // Deals with a failure of the login, TLS or certificate: true to try again; throws when it
    // can't be mended.
    bool mended(CURLcode code);
    std::string describe(CURLcode code) const;
    std::string lastReply() const;
    // The file of the accepted certificates, as messages name it.
    std::string knownCertificatesName() const;
    std::string url(const std::string& path, bool folder) const;
    std::string hostPort() const;
    [[noreturn]] void fail(const std::string& action, const std::string& shownName,
                           CURLcode code) const;

    std::string address_;
    RemoteAddress remote_;
    Prompter& prompter_;
    FtpOptions options_;
    KnownCertificates known_;
    struct HandleCleanup {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    std::unique_ptr<CURL, HandleCleanup> handle_;
    bool implicitTls_ = false;
    // The netrc curl reads, and whether its passwords may be used.
    std::string netrcPath_;
    bool netrcUsed_ = true;
    curl_usessl tls_ = CURLUSESSL_ALL;
    std::optional<std::string> password_;
    int passwordsAsked_ = 0;
    std::optional<CertificateFacts> rejected_;
    bool certificateChanged_ = false;
    enum class ListCommand { Mlsd, List, Nlst };
    std::optional<ListCommand> listCommand_;
    bool listCommandAnswered_ = false;
    std::string entryPath_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    // What the server said on the control connection during the last request.
    std::vector<std::string> lines_;
    bool refused_ = false;
    std::string lastError_;
    std::atomic<bool> cancelled_{false};
    remote::OperationClock& clock_;
    // The bytes the request under way moved so far, and whether it ran past its operation's end.
    std::uint64_t transferred_ = 0;
    bool tooSlow_ = false;
};

} // namespace rotaplan::ftp
