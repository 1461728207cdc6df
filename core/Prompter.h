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

// Asks the user what a connection needs: secrets and the trust of a new host. The window asks in
// dialogs, the command line on the terminal.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A password, passphrase or answer for the prompt; nothing when the user gives none or there
    // is no one to ask. A secret is never shown while typed.
    virtual std::optional<std::string> secret(const std::string& prompt) = 0;
    // Whether to trust a host whose key is not yet known, and record it.
    virtual bool acceptNewHostKey(const HostKeyFacts& facts) = 0;
    // Why secret() gave nothing, for the message that follows: a sentence, or empty.
    virtual std::string whyNoSecret() const { return {}; }
};

} // namespace rotaplan
