#pragma once

#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificate.h"

#include <chrono>
#include <string>
#include <sys/types.h>

namespace rotaplan::testing {

// An FTP server of the tests' own on 127.0.0.1, serving a folder made for it. Stopped when
// destroyed.
class FtpServer {
public:
    struct Habits {
        bool tls = true;
        bool refuseRenameOver = false;
        // Makes a rename at once, and answers it after this delay.
        std::chrono::milliseconds renameReplyDelay{0};
        // Leaves names that start with a dot out of every listing.
        bool hideDotFiles = false;
        // Drops the connection once an upload passed this many bytes; 0 never.
        std::size_t cutUploadsAfter = 0;
        // Keeps only this many bytes of an upload and reports it complete; 0 keeps all.
        std::size_t truncateUploadsAt = 0;
        // Sends only this many bytes of a file and reports the transfer complete; 0 sends all.
        std::size_t truncateDownloadsAt = 0;
        // Lists names alone: no MLSD, no LIST.
        bool namesOnly = false;
        // Lists every folder without end; slowly, a byte at a time.
        EndlessListings endlessListings = {};
    };

    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;
    virtual ~FtpServer();

    // Empty when running; else why the machine refuses, for GTEST_SKIP.
    const std::string& refusal() const { return refusal_; }
    int port() const { return port_; }
    // The folder the server serves, on this machine; "/" on the server.
    std::string servedFolder() const { return root_.file("served"); }
    // The login in an address: "user@" or empty for anonymous.
    virtual std::string login() const = 0;
    // Gives the user a folder the server lets it write: made on this machine at `path`.
    virtual void makeWritableFolder(const std::string& path) const = 0;
    std::string name() const { return name_; }
    bool offersTls() const { return tls_; }
    // What the server wrote to its log so far.
    std::string log() const { return readBytes(root_.file("log")); }

protected:
    FtpServer(std::string name, bool tls) : name_(std::move(name)), tls_(tls) {}
    // Waits for the port to accept connections.
    bool waitUntilListening();

    TempDir root_;
    std::string name_;
    bool tls_;
    std::string refusal_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// vsftpd with anonymous uploads into folders owned by its `ftp` user, under a root-owned root
// that is not writable, passive ports in a fixed range, and TLS offered; or with implicit TLS on
// port 990, where that port is free.
class VsftpdServer : public FtpServer {
public:
    enum class Tls { Explicit, ImplicitOn990 };
    explicit VsftpdServer(Tls tls = Tls::Explicit);
    std::string login() const override { return {}; }
    void makeWritableFolder(const std::string& path) const override;
};

// pyftpdlib (Debian's python3-pyftpdlib) with the user "alice", password "secret".
class PyftpdlibServer : public FtpServer {
public:
    explicit PyftpdlibServer(Habits habits);
    std::string login() const override { return "alice@"; }
    void makeWritableFolder(const std::string& path) const override;
};

inline constexpr const char* kFtpUser = "alice";
inline constexpr const char* kFtpPassword = "secret";

// The suite's servers, started on first use and stopped at the end.
FtpServer& vsftpd();
FtpServer& pyftpdlibTls();
FtpServer& pyftpdlibPlain();

} // namespace rotaplan::testing
