#pragma once

#include "core/folders/Prompter.h"

#include <iostream>

namespace rotaplan::cli {

// Asks on the controlling terminal, a secret without echo. Without a terminal it asks nothing
// and says so. A new host key or certificate is never accepted here: the command line takes an
// option for each.
class TerminalPrompter : public Prompter {
public:
    // What the user is told goes to `told`, a line each.
    explicit TerminalPrompter(std::ostream& told = std::cerr) : told_(told) {}

    std::optional<std::string> secret(const SecretQuestion& question) override;
    bool acceptNewHostKey(const HostKeyFacts&) override { return false; }
    void tell(const std::string& message) override { told_ << "note: " << message << '\n'; }
    std::string whyNoSecret() const override { return whyNot_; }

private:
    std::ostream& told_;
    std::string whyNot_;
};

} // namespace rotaplan::cli
