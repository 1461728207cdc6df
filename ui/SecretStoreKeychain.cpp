/*
 * Reaches the desktop's password store through QtKeychain under one service name, with each
 * account used as the key. Each operation runs its job to the end in a nested event loop before it
 * returns, so callers see a synchronous store. Whether the store runs is probed once and then
 * remembered.
 */
#include "ui/SecretStore.h"

#include <QEventLoop>
#include <QString>

#include <qt6keychain/keychain.h>

namespace rotaplan::ui {

namespace {

const QString kService = QStringLiteral("rotaplan");

// Runs a job of the desktop's store to its end.
void finish(QKeychain::Job& job) {
    // User input is held back while the job runs, so the window takes no commands in the middle of
    // it; other events and repaints still run.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString key(const std::string& account) { return QString::fromUtf8(account); }

class KeychainStore : public SecretStore {
public:
    bool available() override {
        if (!available_) {
            // Only a store that answers "not found" for a name never written is one that runs.
            QKeychain::ReadPasswordJob probe(kService);
            // The job lives on the stack; if it deleted itself after finishing, it would be freed
            // twice.
            probe.setAutoDelete(false);
            probe.setKey(QStringLiteral("rotaplan-probe"));
            finish(probe);
            available_ =
                probe.error() == QKeychain::NoError || probe.error() == QKeychain::EntryNotFound;
        }
        return *available_;
    }

    std::optional<std::string> read(const std::string& account) override {
        QKeychain::ReadPasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(key(account));
        finish(job);
        // Any failure, a missing entry among them, reads as nothing remembered.
        if (job.error() != QKeychain::NoError)
            return std::nullopt;
        return job.textData().toStdString();
    }

    void write(const std::string& account, const std::string& secret) override {
        QKeychain::WritePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(key(account));
        job.setTextData(QString::fromUtf8(secret));
        // Write errors are not passed back to the caller.
        finish(job);
    }

    void forget(const std::string& account) override {
        QKeychain::DeletePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(key(account));
        finish(job);
    }

private:
    // Empty until the first probe; its answer then holds for the store's whole life.
    std::optional<bool> available_;
};

} // namespace

std::unique_ptr<SecretStore> desktopSecretStore() { return std::make_unique<KeychainStore>(); }

} // namespace rotaplan::ui
