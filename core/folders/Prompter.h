#pragma once

#include <optional>
#include <string>

namespace rotaplan {

// What the server of a remote game folder shows of itself, as OpenSSH prints it.
struct HostKeyFacts {
    std::string host;        // as known_hosts names it: "host" or "[host]:port"
    std::string keyType;     // "ED25519", "RSA", "ECDSA"
    std::string fingerprint; // "SHA256:..."
};

// A TLS certificate that the system's authorities do not vouch for.
struct CertificateFacts {
    std::string host;        // "host:port"
    std::string subject;     // as OpenSSL prints it
    std::string issuer;      // as OpenSSL prints it
    std::string fingerprint; // "SHA256:" and the digest as colon-separated hex pairs
    std::string whyUntrusted;
};

// A secret a server asks for.
struct SecretQuestion {
    std::string prompt; // "user@host's password: "
    // The login the secret opens, such as "sftp://user@host:22", under which the window may
    // remember it; empty for one never remembered (a key's passphrase, a one-time answer).
    std::string account;
};

// Asks the user what a connection needs: secrets and the trust of a new host. The window asks in
// dialogs, the command line on the terminal. Called on whatever thread runs the connection.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A password, passphrase or answer; nothing when the user gives none or there is no one to
    // ask. A secret is never shown while typed.
    virtual std::optional<std::string> secret(const SecretQuestion& question) = 0;
    // The server refused the secret last given for the account: one remembered is stale.
    virtual void secretRefused(const std::string& /*account*/) {}
    // Whether to trust a host whose key is not yet known, and record it.
    virtual bool acceptNewHostKey(const HostKeyFacts& facts) = 0;
    // Whether to trust a certificate the system does not, and remember it for its host.
    virtual bool acceptNewCertificate(const CertificateFacts& /*facts*/) { return false; }
    // Something the user should hear of that is no failure, such as a password about to cross
    // the network unencrypted; the message names the folder.
    virtual void tell(const std::string& /*message*/) {}
    // Why secret() gave nothing, for the message that follows: a sentence, or empty.
    virtual std::string whyNoSecret() const { return {}; }
};

} // namespace rotaplan
