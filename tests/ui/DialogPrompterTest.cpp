/*
 * Tests DialogPrompter's password dialog, its use of a secret store and its trust questions for
 * unknown servers, answering each modal window through a ModalWatcher. MemoryStore lets a test
 * choose whether a store is available and inspect what was kept, because it writes into the
 * fixture's map. Password questions are asked from another thread, while the test thread processes
 * events for the dialogs.
 */
#include "ui/DialogPrompter.h"
#include "tests/ui/ModalWatcher.h"
#include "ui/PasswordDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <map>

namespace rotaplan::testing {
namespace {

// A desktop store in memory.
class MemoryStore : public ui::SecretStore {
public:
    // secrets refers to a map that the caller keeps, so that map must outlive this store, which
    // the prompter owns.
    explicit MemoryStore(bool runs, std::map<std::string, std::string>& secrets)
        : runs_(runs), secrets_(secrets) {}

    bool available() override { return runs_; }
    std::optional<std::string> read(const std::string& account) override {
        const auto found = secrets_.find(account);
        return found == secrets_.end() ? std::nullopt : std::optional(found->second);
    }
    void write(const std::string& account, const std::string& secret) override {
        secrets_[account] = secret;
    }
    void forget(const std::string& account) override { secrets_.erase(account); }

private:
    bool runs_;
    std::map<std::string, std::string>& secrets_;
};

// What a password dialog showed, and how the test answered it.
struct Asked {
    QString title;
    QString prompt;
    bool hidesTyping = false;
    bool offersToRemember = false;
};

class DialogPrompterTest : public ::testing::Test {
protected:
    // Asks on a thread of its own, as a connection does, answering a password dialog by typing
    // `typed` (nothing: Отмена) and ticking the box when told.
    std::optional<std::string> ask(ui::DialogPrompter& prompter, const SecretQuestion& question,
                                   std::optional<QString> typed, bool remember = false) {
        // The dialog is answered inside the watcher's callback. A failing ASSERT_NE here ends only
        // this callback, not the whole test.
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<ui::PasswordDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // offersToRemember reads the box's visibility, so a box that exists but is hidden
            // counts as not offered.
            asked.push_back({dialog->windowTitle(), dialog->Label1->text(),
                             dialog->Edit1->echoMode() == QLineEdit::Password,
                             dialog->CheckBox1->isVisible()});
            if (!typed) {
                QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
                return;
            }
            QTest::keyClicks(dialog->Edit1, *typed);
            if (remember)
                dialog->CheckBox1->setChecked(true);
            QTest::keyClick(dialog->Edit1, Qt::Key_Return);
        });
        // The question runs on an async thread. Meanwhile the test thread processes events every 5
        // ms until the answer comes, because the dialog can only show and be answered through the
        // GUI thread's events.
        auto answer = std::async(std::launch::async, [&] { return prompter.secret(question); });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        return answer.get();
    }

    std::map<std::string, std::string> secrets;
    std::vector<Asked> asked;
};

const SecretQuestion kPassword{"ann@host's password: ", "sftp://ann@host:22"};

TEST_F(DialogPrompterTest, AsksForAPasswordInAModalDialogWithoutShowingIt) {
    ui::DialogPrompter prompter(std::make_unique<MemoryStore>(false, secrets));
    // The second ask presses Cancel, which must give nullopt rather than an empty string.
    EXPECT_EQ(ask(prompter, kPassword, QStringLiteral("open sesame")), "open sesame");
    EXPECT_EQ(ask(prompter, kPassword, std::nullopt), std::nullopt);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Вход на сервер"));
    EXPECT_EQ(asked[0].prompt, QStringLiteral("ann@host's password: "));
    EXPECT_TRUE(asked[0].hidesTyping);
    // No store runs: remembering is not offered.
    EXPECT_FALSE(asked[0].offersToRemember);
    EXPECT_TRUE(secrets.empty());
}

TEST_F(DialogPrompterTest, ARememberedPasswordIsUsedUntilTheServerRefusesIt) {
    ui::DialogPrompter prompter(std::make_unique<MemoryStore>(true, secrets));
    EXPECT_EQ(ask(prompter, kPassword, QStringLiteral("first"), /*remember=*/true), "first");
    // Ticking the box keeps the secret in the store under the question's account.
    EXPECT_EQ(secrets, (std::map<std::string, std::string>{{kPassword.account, "first"}}));
    // Not asked again.
    EXPECT_EQ(ask(prompter, kPassword, std::nullopt), "first");
    EXPECT_EQ(asked.size(), 1u);

    // The refused secret is erased, so the next ask shows the dialog again, and it offers
    // remembering because this store runs.
    prompter.secretRefused(kPassword.account);
    EXPECT_TRUE(secrets.empty());
    EXPECT_EQ(ask(prompter, kPassword, QStringLiteral("second")), "second");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].offersToRemember);
    // Not ticked: not kept.
    EXPECT_TRUE(secrets.empty());

    // A key's passphrase is never offered to be remembered.
    EXPECT_EQ(ask(prompter, {"Enter passphrase for key: ", ""}, QStringLiteral("p")), "p");
    EXPECT_FALSE(asked.back().offersToRemember);
}

TEST_F(DialogPrompterTest, ANewServerIsTrustedOnlyWhenTheUserSaysSo) {
    ui::DialogPrompter prompter(std::make_unique<MemoryStore>(false, secrets));
    const HostKeyFacts key{"[127.0.0.1]:2222", "ED25519", "SHA256:abcDEF123"};
    const CertificateFacts certificate{"ftp.example:21", "CN=ftp.example", "CN=ftp.example",
                                       "SHA256:AA:BB", "self-signed certificate"};
    struct Case {
        QString button;
        bool trusted;
    };
    // There are three rows: Доверять trusts, Отмена refuses, and an empty button means Escape,
    // which must also refuse.
    for (const Case& row : {Case{QStringLiteral("Доверять"), true},
                            Case{QStringLiteral("Отмена"), false}, Case{{}, false}}) {
        SCOPED_TRACE(row.button.toStdString());
        std::vector<QString> texts;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            texts.push_back(box->windowTitle() + QLatin1Char('|') + box->text());
            if (row.button.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            // Buttons are matched by their shown text, so the rows follow the box's wording.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == row.button)
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        // Both questions are asked in each row with the same answer, so texts gets exactly two
        // entries: the host key first, then the certificate.
        EXPECT_EQ(prompter.acceptNewHostKey(key), row.trusted);
        EXPECT_EQ(prompter.acceptNewCertificate(certificate), row.trusted);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Неизвестный сервер|")));
        for (const char* shown : {"[127.0.0.1]:2222", "ED25519", "SHA256:abcDEF123"})
            EXPECT_TRUE(texts[0].contains(QString::fromLatin1(shown))) << shown;
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Непроверенный сертификат|")));
        for (const char* shown : {"ftp.example:21", "self-signed certificate", "SHA256:AA:BB"})
            EXPECT_TRUE(texts[1].contains(QString::fromLatin1(shown))) << shown;
    }
}

} // namespace
} // namespace rotaplan::testing
