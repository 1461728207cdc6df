#include "tests/sftp/SshServer.h"

#include "tests/support/LocalServer.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan::testing {

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";

// Single quotes keep a path with spaces as one shell word.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

SshServer::SshServer() {
    // start can fail after the fork, when sshd never listens; the child is stopped then, so a
    // refused server leaves no process behind.
    if (!start() && pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        // Reset so that the destructor does not signal a pid that has already been reaped.
        pid_ = -1;
    }
}

SshServer::~SshServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool SshServer::start() {
    namespace stdfs = std::filesystem;
    if (!stdfs::exists(kSshd)) {
        refusal_ = std::string(kSshd) + " is missing (Debian's openssh-server)";
        return false;
    }
    if (::geteuid() != 0) {
        refusal_ = "sshd logs users in only when run as root";
        return false;
    }
    std::error_code ignored;
    // sshd's privilege-separation folder; the error is ignored because the folder may already
    // exist.
    stdfs::create_directories("/run/sshd", ignored);
    // Mode 0755 on the root lets other users, such as the password user, reach the server folder
    // beneath it.
    stdfs::permissions(root_.path(), stdfs::perms::owner_all | stdfs::perms::group_read |
                                         stdfs::perms::group_exec | stdfs::perms::others_read |
                                         stdfs::perms::others_exec);
    stdfs::create_directories(serverFolder());
    stdfs::create_directories(sshDirectory());
    const std::string hostKey = root_.file("host_ed25519");
    try {
        runCommand("ssh-keygen -q -t ed25519 -N '' -f " + quoted(hostKey));
        fingerprint_ = runCommand("ssh-keygen -l -E sha256 -f " + quoted(hostKey + ".pub"));
        // The `ssh-keygen -l` line looks like "256 SHA256:<hash> comment (ED25519)"; these two
        // steps keep the text from "SHA256:" up to the next space.
        fingerprint_ = fingerprint_.substr(fingerprint_.find("SHA256:"));
        fingerprint_ = fingerprint_.substr(0, fingerprint_.find(' '));
        port_ = freePort();
        const std::string publicKey = runCommand("cat " + quoted(hostKey + ".pub"));
        // The host is bracketed with the port because the port is not 22, and the key is the first
        // two fields of the public file, type and base64, without its comment.
        knownHostsLine_ = "[127.0.0.1]:" + std::to_string(port_) + " " +
                          publicKey.substr(0, publicKey.find(' ', publicKey.find(' ') + 1));
        // Starts empty; addClientKey appends every accepted key to it.
        writeBytes(root_.file("authorized_keys"), "");
        // StrictModes no keeps sshd from checking the owner and modes of the key files in the
        // temporary folder; with UsePAM no, password logins are checked against the system's own
        // password entries, which chpasswd sets.
        writeBytes(root_.file("sshd_config"), "ListenAddress 127.0.0.1\n"
                                              "Port " +
                                                  std::to_string(port_) +
                                                  "\n"
                                                  "HostKey " +
                                                  hostKey +
                                                  "\n"
                                                  "AuthorizedKeysFile " +
                                                  root_.file("authorized_keys") +
                                                  "\n"
                                                  "StrictModes no\n"
                                                  "UsePAM no\n"
                                                  "PermitRootLogin yes\n"
                                                  "PasswordAuthentication yes\n"
                                                  "KbdInteractiveAuthentication no\n"
                                                  "PidFile none\n"
                                                  "LogLevel ERROR\n"
                                                  "Subsystem sftp internal-sftp -d " +
                                                  serverFolder() + "\n");
        // The "testserver" alias gives address() a host name that carries no port or user.
        writeBytes(sshDirectory() + "/config", "Host testserver\n"
                                               "  HostName 127.0.0.1\n"
                                               "  Port " +
                                                   std::to_string(port_) +
                                                   "\n"
                                                   "  User root\n");
        // The default client folder then knows the host and holds a key the server accepts.
        trustServer();
        addClientKey(sshDirectory(), "id_ed25519", "");
    } catch (const std::exception& error) {
        refusal_ = error.what();
        return false;
    }
    // -D keeps sshd in the foreground as this child, so pid_ is the server's own pid; -e sends its
    // log to stderr.
    pid_ = ::fork();
    if (pid_ == 0) {
        const std::string config = root_.file("sshd_config");
        ::execl(kSshd, kSshd, "-D", "-e", "-f", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (waitUntilListening(port_, pid_))
        return true;
    refusal_ = "sshd did not start listening on 127.0.0.1:" + std::to_string(port_);
    return false;
}

// Each of these rewrites the whole known_hosts, dropping any other lines in it.
void SshServer::trustServer() const {
    writeBytes(sshDirectory() + "/known_hosts", knownHostsLine_ + "\n");
}

void SshServer::forgetServer() const { writeBytes(sshDirectory() + "/known_hosts", ""); }

// The config and trust are copied but no key is, so a client using this folder cannot log in with
// a key file of its own.
void SshServer::fillClientFolder(const std::string& folder) const {
    std::filesystem::create_directories(folder);
    writeBytes(folder + "/config", readBytes(sshDirectory() + "/config"));
    writeBytes(folder + "/known_hosts", knownHostsLine_ + "\n");
}

void SshServer::addClientKey(const std::string& folder, const std::string& name,
                             const std::string& passphrase) const {
    const std::string key = folder + "/" + name;
    // An existing key is reused, and its public half is appended again on each call.
    if (!std::filesystem::exists(key))
        runCommand("ssh-keygen -q -t ed25519 -N " + quoted(passphrase) + " -f " + quoted(key));
    const std::string authorized = root_.file("authorized_keys");
    writeBytes(authorized, readBytes(authorized) + readBytes(key + ".pub"));
}

std::optional<std::string> passwordUser() {
    // A function-local static filled by the lambda on the first call; later calls return the same
    // result, a failure included.
    static const std::optional<std::string> user = []() -> std::optional<std::string> {
        try {
            // `id ... ||` makes the user only when it is missing; -M creates no home folder.
            runCommand("id rotaplan-sftp-test >/dev/null 2>&1 || useradd -M -d / -s /bin/sh "
                       "rotaplan-sftp-test");
            // The password is set even when the user already existed.
            runCommand("echo 'rotaplan-sftp-test:" + std::string(kTestPassword) + "' | chpasswd");
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return "rotaplan-sftp-test";
    }();
    return user;
}

SshServer& sshServer() {
    // Made on the first call and destroyed at exit, when its destructor stops sshd.
    static SshServer server;
    return server;
}

} // namespace rotaplan::testing
