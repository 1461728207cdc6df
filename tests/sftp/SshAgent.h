#pragma once

#include "tests/support/TempDir.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace rotaplan::testing {

// An ssh-agent of the test's own, its socket in a temporary folder. SSH_AUTH_SOCK names it while
// it lives and is put back as it was after.
class SshAgent {
public:
    SshAgent();
    SshAgent(const SshAgent&) = delete;
    SshAgent& operator=(const SshAgent&) = delete;
    ~SshAgent();

    // Empty when running; else why the machine refuses, for GTEST_SKIP.
    const std::string& refusal() const { return refusal_; }
    // Hands the agent a key file without a passphrase.
    void add(const std::string& keyFile) const;

private:
    TempDir folder_;
    std::string socket_;
    pid_t pid_ = -1;
    std::optional<std::string> previous_;
    std::string refusal_;
};

} // namespace rotaplan::testing
