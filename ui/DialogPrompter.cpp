/*
 * Runs every question a connection asks on the window thread through askOnWindowThread, and hands
 * the answer back to the caller. Passwords go through the secret store first: one remembered for
 * the account is returned without a dialog, unless a server refused it in this run, which refused_
 * records. Questions for abandoned work get a refusal or nothing, with no dialog shown.
 */
#include "ui/DialogPrompter.h"

#include "ui/ByteText.h"
#include "ui/MessageBoxes.h"
#include "ui/PasswordDialog.h"
#include "ui/ServerTrustDialog.h"
#include "ui/WaitForWork.h"

#include <QApplication>

namespace rotaplan::ui {

namespace {

template <typename Answer, typename Question> Answer onWindowThread(Question question) {
    Answer answer{};
    askOnWindowThread([&] { answer = question(); });
    return answer;
}

} // namespace

std::optional<std::string> DialogPrompter::secret(const SecretQuestion& question) {
    if (workAbandoned())
        return std::nullopt;
    return onWindowThread<std::optional<std::string>>([&] { return askForSecret(question); });
}

std::optional<std::string> DialogPrompter::askForSecret(const SecretQuestion& question) {
    // Without an account there is nothing to file a password under, so the store is neither read
    // nor offered through the Remember choice.
    const bool rememberable = !question.account.empty() && store_->available();
    if (rememberable && !refused_.contains(question.account))
        if (std::optional<std::string> remembered = store_->read(question.account))
            return remembered;
    PasswordDialog dialog(displayText(question.prompt), rememberable, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::string password = dialog.password().toStdString();
    if (dialog.remember()) {
        store_->write(question.account, password);
        // Remembering a newly typed password clears the refusal, so the next question for this
        // account takes it from the store again.
        refused_.erase(question.account);
    }
    return password;
}

void DialogPrompter::secretRefused(const std::string& account) {
    onWindowThread<bool>([&] {
        // Only the first refusal of an account in a run makes the store forget it; insert's second
        // member is false for an account already refused.
        if (store_->available() && refused_.insert(account).second)
            store_->forget(account);
        return true;
    });
}

bool DialogPrompter::acceptNewHostKey(const HostKeyFacts& facts) {
    return !workAbandoned() && onWindowThread<bool>([&] { return askToTrustHostKey(facts); });
}

bool DialogPrompter::acceptNewCertificate(const CertificateFacts& facts) {
    return !workAbandoned() && onWindowThread<bool>([&] { return askToTrustCertificate(facts); });
}

void DialogPrompter::tell(const std::string& message) {
    if (!workAbandoned())
        onWindowThread<bool>([&] {
            showWarningBox(displayText(message));
            return true;
        });
}

DialogPrompter& windowPrompter() {
    static DialogPrompter prompter(desktopSecretStore());
    return prompter;
}

} // namespace rotaplan::ui
