/*
 * Logs an SSH session in the way OpenSSH does: authenticate tries no authentication, then the
 * agent and key files, then up to three rounds of keyboard-interactive or password. Every question
 * to the user goes through SecretAsking, which libssh also reaches for key passphrases through
 * askPassphrase. SecretAsking pauses the stall watchdog while the prompter waits, and records a
 * refusal to answer, which ends the rounds.
 */
#include "remote/sftp/SshAuthentication.h"

#include "fs/AccessError.h"

#include <cstring>
#include <optional>

namespace rotaplan::sftp {

namespace {

constexpr int kPasswordTries = 3;

// libssh asks for the passphrase of a key file through this.
int askPassphrase(const char* prompt, char* buffer, size_t size, int, int, void* userdata) {
    std::optional<std::string> answer = static_cast<SecretAsking*>(userdata)->secret({prompt, {}});
    if (!answer || answer->size() >= size)
        return -1;
    std::memcpy(buffer, answer->c_str(), answer->size() + 1);
    return 0;
}

// The methods the server lets one go on with, in OpenSSH's words and order.
std::string methodNames(unsigned methods) {
    // Names come out in table order whatever the bits' order: publickey and password set give
    // "publickey,password".
    static const std::pair<unsigned, const char*> kNames[] = {
        {SSH_AUTH_METHOD_PUBLICKEY, "publickey"},
        {SSH_AUTH_METHOD_GSSAPI_MIC, "gssapi-with-mic"},
        {SSH_AUTH_METHOD_PASSWORD, "password"},
        {SSH_AUTH_METHOD_INTERACTIVE, "keyboard-interactive"},
        {SSH_AUTH_METHOD_HOSTBASED, "hostbased"},
    };
    std::string names;
    for (const auto& [bit, name] : kNames) {
        if ((methods & bit) == 0)
            continue;
        if (!names.empty())
            names += ',';
        names += name;
    }
    return names;
}

std::string userAtHost(ssh_session session) {
    std::string text;
    char* value = nullptr;
    // "user@" is added only when a user is set; strings from ssh_options_get are freed with
    // ssh_string_free_char.
    if (ssh_options_get(session, SSH_OPTIONS_USER, &value) == SSH_OK) {
        text = std::string(value) + "@";
        ssh_string_free_char(value);
    }
    if (ssh_options_get(session, SSH_OPTIONS_HOST, &value) == SSH_OK) {
        text += value;
        ssh_string_free_char(value);
    }
    return text;
}

int keyboardInteractive(ssh_session session, SecretAsking& asking) {
    int result = ssh_userauth_kbdint(session, nullptr, nullptr);
    // The server may send several rounds of prompts, even one with none; declining any prompt ends
    // the login with DENIED and marks the asking declined.
    while (result == SSH_AUTH_INFO) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            const auto index = static_cast<unsigned>(i);
            const char* prompt = ssh_userauth_kbdint_getprompt(session, index, &echo);
            const std::optional<std::string> answer = asking.secret({prompt ? prompt : "", {}});
            if (!answer)
                return SSH_AUTH_DENIED;
            ssh_userauth_kbdint_setanswer(session, index, answer->c_str());
        }
        result = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return result;
}

int password(ssh_session session, SecretAsking& asking) {
    const std::string account = accountOf(session);
    const std::optional<std::string> answer =
        asking.secret({userAtHost(session) + "'s password: ", account});
    if (!answer)
        return SSH_AUTH_DENIED;
    const int result = ssh_userauth_password(session, nullptr, answer->c_str());
    // A denied or only partial login tells the prompter that the secret under this account was
    // refused.
    if (result == SSH_AUTH_DENIED || result == SSH_AUTH_PARTIAL)
        asking.refused(account);
    return result;
}

} // namespace

std::string accountOf(ssh_session session) {
    unsigned port = 0;
    ssh_options_get_port(session, &port);
    return "sftp://" + userAtHost(session) + ":" + std::to_string(port);
}

SecretAsking::SecretAsking(Prompter& prompter, StallWatchdog& watchdog)
    : prompter_(prompter), watchdog_(watchdog) {
    // userdata lets askPassphrase cast back to this object; ssh_callbacks_init fills in the
    // struct's size field.
    callbacks_.userdata = this;
    callbacks_.auth_function = askPassphrase;
    ssh_callbacks_init(&callbacks_);
}

void SecretAsking::installIn(ssh_session session) { ssh_set_callbacks(session, &callbacks_); }

std::optional<std::string> SecretAsking::secret(const SecretQuestion& question) {
    // Time spent waiting on the user is not counted as a stall.
    const StallWatchdog::Pause pause(watchdog_);
    std::optional<std::string> answer = prompter_.secret(question);
    if (!answer)
        declined_ = true;
    return answer;
}

void SecretAsking::refused(const std::string& account) { prompter_.secretRefused(account); }

bool SecretAsking::acceptNewHostKey(const HostKeyFacts& facts) {
    const StallWatchdog::Pause pause(watchdog_);
    return prompter_.acceptNewHostKey(facts);
}

void authenticate(ssh_session session, const std::string& address, SecretAsking& asking) {
    auto fail = [&](const std::string& why) { throw AccessError(address + ": " + why); };
    int result = ssh_userauth_none(session, nullptr);
    auto methods = static_cast<unsigned>(ssh_userauth_list(session, nullptr));
    // The methods offered before any attempt are what the refusal message names.
    const unsigned offered = methods;
    if (result != SSH_AUTH_SUCCESS && (methods & SSH_AUTH_METHOD_PUBLICKEY) != 0)
        result = ssh_userauth_publickey_auto(session, nullptr, nullptr);
    // Rounds stop on success, on a protocol error, after kPasswordTries, once the user declines,
    // or when neither interactive method is left; the method list is read again each round.
    for (int tries = 0; result != SSH_AUTH_SUCCESS && result != SSH_AUTH_ERROR &&
                        tries < kPasswordTries && !asking.declined();
         ++tries) {
        methods = static_cast<unsigned>(ssh_userauth_list(session, nullptr));
        if ((methods & SSH_AUTH_METHOD_INTERACTIVE) != 0)
            result = keyboardInteractive(session, asking);
        else if ((methods & SSH_AUTH_METHOD_PASSWORD) != 0)
            result = password(session, asking);
        else
            break;
    }
    // SSH_AUTH_ERROR is a session failure and reports libssh's error; any other end short of
    // success is a refusal.
    if (result == SSH_AUTH_ERROR)
        fail(ssh_get_error(session));
    if (result != SSH_AUTH_SUCCESS) {
        std::string why = "Permission denied (" + methodNames(offered) + ").";
        if (asking.declined() && !asking.whyDeclined().empty())
            why += " " + asking.whyDeclined();
        fail(why);
    }
}

} // namespace rotaplan::sftp
