#pragma once

#include "Prompter.h"

namespace rotaplan::remote {

// Asks on the controlling terminal, a secret without echo. Without a terminal it asks nothing
// and says so. A new host key or certificate is never accepted here: the command line takes an
// option for each.
class TerminalPrompter : public Prompter {
public:
    std::optional<std::string> secret(const SecretQuestion& question) override;
    bool acceptNewHostKey(const HostKeyFacts&) override { return false; }
    std::string whyNoSecret() const override { return whyNot_; }

private:
    std::string whyNot_;
};

} // namespace rotaplan::remote
