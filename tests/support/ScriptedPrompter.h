/*
 * Stands in for a Prompter in tests: secret questions take queued answers in order, the two accept
 * questions give the fixed flags, and each call records what it was shown.
 */
#pragma once

#include "core/folders/Prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace rotaplan::testing {

// Gives the answers it was given, in order, and records what it was asked.
class ScriptedPrompter : public Prompter {
public:
    // One answer is used per secret question; an empty optional answers as a refusal.
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> prompts;
    std::vector<std::string> accounts;
    std::vector<std::string> refused;
    std::vector<HostKeyFacts> hostKeysShown;
    bool acceptHost = false;
    std::vector<CertificateFacts> certificatesShown;
    std::vector<std::string> told;
    bool acceptCertificate = false;

    std::optional<std::string> secret(const SecretQuestion& question) override {
        prompts.push_back(question.prompt);
        accounts.push_back(question.account);
        // Once the queue is empty, every further question gets no answer, though it is still
        // recorded.
        if (answers.empty())
            return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void secretRefused(const std::string& account) override { refused.push_back(account); }
    bool acceptNewHostKey(const HostKeyFacts& facts) override {
        hostKeysShown.push_back(facts);
        return acceptHost;
    }
    bool acceptNewCertificate(const CertificateFacts& facts) override {
        certificatesShown.push_back(facts);
        return acceptCertificate;
    }
    void tell(const std::string& message) override { told.push_back(message); }
    // Fixed text, so tests can match the message shown when no secret is given.
    std::string whyNoSecret() const override { return "No one to ask."; }
};

} // namespace rotaplan::testing
