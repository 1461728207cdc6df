#pragma once

#include "core/folders/Prompter.h"
#include "ui/SecretStore.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace rotaplan::ui {

// Asks in the window's dialogs, whichever thread the connection runs on. A password the user
// chose to remember is taken from the desktop's store without asking, until a server refuses it.
// Asks nothing for work the user gave up waiting for.
class DialogPrompter : public Prompter {
public:
    explicit DialogPrompter(std::unique_ptr<SecretStore> store) : store_(std::move(store)) {}

    std::optional<std::string> secret(const SecretQuestion& question) override;
    void secretRefused(const std::string& account) override;
    bool acceptNewHostKey(const HostKeyFacts& facts) override;
    bool acceptNewCertificate(const CertificateFacts& facts) override;
    void tell(const std::string& message) override;
    std::string whyNoSecret() const override { return "No password was given."; }

private:
    std::optional<std::string> askForSecret(const SecretQuestion& question);

    std::unique_ptr<SecretStore> store_;
    // Accounts whose remembered password a server refused in this run.
    std::set<std::string> refused_;
};

// The prompter of the program's windows, which lives as long as the program: a connection the
// user gave up waiting for may still be ending on its own thread.
DialogPrompter& windowPrompter();

} // namespace rotaplan::ui
