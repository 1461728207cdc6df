#pragma once

#include "tests/support/TempDir.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace rotaplan::testing {

// An OpenSSH server of the tests' own on 127.0.0.1: its own host key, config and authorized keys,
// internal-sftp, no PAM. Its client side is a folder standing for ~/.ssh with a key pair, a
// known_hosts that knows the server and a config naming it "testserver".
class SshServer {
public:
    SshServer();
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;
    ~SshServer();

    // Empty when running; else why the machine refuses, for GTEST_SKIP.
    const std::string& refusal() const { return refusal_; }
    int port() const { return port_; }
    // The client's folder of config, known_hosts and keys, for SftpOptions::sshDirectory.
    std::string sshDirectory() const { return root_.file("client"); }
    // A folder on the server that every user may read; sessions start in it, so an address's
    // "/~/" leads there.
    std::string serverFolder() const { return root_.file("srv"); }
    // The server's host key, as `ssh-keygen -l` prints its SHA256 fingerprint.
    const std::string& fingerprint() const { return fingerprint_; }
    std::string knownHostsLine() const { return knownHostsLine_; }
    // known_hosts with only the server's key, or with none.
    void trustServer() const;
    void forgetServer() const;
    // A key pair in a client's folder whose public half the server accepts.
    void addClientKey(const std::string& folder, const std::string& name,
                      const std::string& passphrase) const;
    // Another client folder with the same config and known_hosts, and no keys.
    void fillClientFolder(const std::string& folder) const;

private:
    bool start();

    TempDir root_;
    std::string refusal_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string fingerprint_;
    std::string knownHostsLine_;
};

// A throw-away user of the machine with this password; nothing when the machine won't make one.
inline constexpr const char* kTestPassword = "Corr3ct-Horse";
std::optional<std::string> passwordUser();

// The suite's one server, started on first use and stopped at the end.
SshServer& sshServer();

} // namespace rotaplan::testing
