#pragma once

#include "core/folders/GameFolder.h"
#include "remote/NetworkFolderOpener.h"
#include "remote/sftp/SftpOptions.h"
#include "tests/sftp/SshServer.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rotaplan::testing {

using sftp::SftpOptions;

inline std::unique_ptr<GameFolderOpener> networkFolderOpener(Prompter& prompter,
                                                             SftpOptions options) {
    return remote::networkFolderOpener(prompter, {.sftp = std::move(options), .ftp = {}});
}

// A game folder of the test's own on the suite's server: cstrike with maps and mapcycle.txt.
class SftpTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sshServer().refusal().empty())
            GTEST_SKIP() << "no SSH server for the test: " << sshServer().refusal();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = sshServer().serverFolder() + "/" + test->test_suite_name() + "." + test->name() +
                  "/cstrike";
        std::filesystem::create_directories(folder_ + "/maps");
        writeBytes(cycleFile(), "de_dust2\r\nde_aztec\n");
        sshServer().trustServer();
        // The machine's own agent is no part of a test; a test that wants one starts its own.
        ::unsetenv("SSH_AUTH_SOCK");
    }

    std::string cycleFile() const { return folder_ + "/mapcycle.txt"; }
    std::string mapsFolder() const { return folder_ + "/maps"; }
    std::string address(const std::string& host = "testserver") const {
        return "sftp://" + host + folder_;
    }

    SftpOptions options() const {
        SftpOptions options;
        options.sshDirectory = sshServer().sshDirectory();
        // Roomy: a save's round trips under a sanitizer on a busy machine can pass a few seconds.
        // The tests of slow servers set their own limits.
        options.stallLimit = std::chrono::milliseconds(10000);
        return options;
    }

    std::unique_ptr<GameFolder> open(const std::string& where, SftpOptions with) {
        return networkFolderOpener(prompter_, std::move(with))->open(where);
    }
    std::unique_ptr<GameFolder> open() { return open(address(), options()); }

    // The options with a client folder of their own, made in `client`: it knows the server and
    // holds no key.
    SftpOptions keylessOptions(const TempDir& client) const {
        SftpOptions with = options();
        with.sshDirectory = client.file("ssh");
        sshServer().fillClientFolder(with.sshDirectory);
        return with;
    }

    // A user who logs in with a password and may write mapcycle.txt but make nothing beside it;
    // nothing where no such user can be made.
    std::optional<std::string> userWhoCanOnlyWriteTheFile() const {
        std::optional<std::string> user = passwordUser();
        if (user) {
            std::filesystem::permissions(folder_, std::filesystem::perms(0755));
            std::filesystem::permissions(cycleFile(), std::filesystem::perms(0666));
        }
        return user;
    }

    std::string folder_;
    ScriptedPrompter prompter_;
};

} // namespace rotaplan::testing
