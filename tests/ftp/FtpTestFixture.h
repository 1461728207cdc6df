#pragma once

#include "core/folders/GameFolder.h"
#include "remote/NetworkFolderOpener.h"
#include "remote/ftp/FtpGameFolder.h"
#include "tests/ftp/FtpServers.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace rotaplan::testing {

using ftp::FtpOptions;

// A game folder of the test's own, cstrike with maps and mapcycle.txt, on a server that the
// test names; the client's netrc knows the user, and its known certificates the server's, where
// it has one.
class FtpFolderFixture {
protected:
    // False, with the server's refusal, where the machine can't run it.
    bool prepare(FtpServer& server) {
        if (!server.refusal().empty())
            return false;
        server_ = &server;
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        test += std::string(".") +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        for (char& c : test)
            c = c == '/' ? '.' : c;
        serverPath_ = "/" + test + "/cstrike";
        folder_ = server.servedFolder() + serverPath_;
        std::filesystem::remove_all(folder_);
        server.makeWritableFolder(folder_);
        std::filesystem::create_directories(folder_ + "/maps");
        writeBytes(cycleFile(), "de_dust2\r\nde_aztec\n");
        // Anonymous logins take no netrc line, which would name a user.
        writeBytes(netrc(), server.login().empty()
                                ? std::string()
                                : std::string("machine 127.0.0.1 login ") + kFtpUser +
                                      " password " + kFtpPassword + "\n");
        std::filesystem::permissions(netrc(), std::filesystem::perms(0600));
        writeBytes(knownCertificates(), server.offersTls()
                                            ? "127.0.0.1:" + std::to_string(server.port()) + " " +
                                                  testCertificate().fingerprint + "\n"
                                            : std::string());
        return true;
    }

    std::string cycleFile() const { return folder_ + "/mapcycle.txt"; }
    std::string mapsFolder() const { return folder_ + "/maps"; }
    std::string netrc() const { return client_.file("netrc"); }
    std::string knownCertificates() const { return client_.file("known_certificates"); }
    std::string address(const std::string& scheme = "ftp") const {
        return address(scheme, server_->port());
    }
    std::string address(const std::string& scheme, int port) const {
        return scheme + "://" + server_->login() + "127.0.0.1:" + std::to_string(port) +
               serverPath_;
    }

    FtpOptions options() const {
        FtpOptions options;
        options.netrcPath = netrc();
        options.knownCertificatesPath = knownCertificates();
        options.connectLimit = std::chrono::milliseconds(3000);
        // Roomy: a save's round trips under a sanitizer on a busy machine can pass a few seconds.
        // The tests of slow servers set their own limits.
        options.stallLimit = std::chrono::milliseconds(10000);
        return options;
    }

    std::unique_ptr<GameFolder> open(const std::string& where, FtpOptions with) {
        return remote::networkFolderOpener(prompter_, {.sftp = {}, .ftp = std::move(with)})
            ->open(where);
    }
    std::unique_ptr<GameFolder> open() { return open(address(), options()); }

    // What the user was told since the last look.
    std::vector<std::string> told() { return std::exchange(prompter_.told, {}); }

    FtpServer* server_ = nullptr;
    std::string serverPath_;
    std::string folder_;
    TempDir client_;
    ScriptedPrompter prompter_;
};

// The same cases against each server of the suite.
class FtpServerTest : public FtpFolderFixture, public ::testing::TestWithParam<FtpServer& (*)()> {
protected:
    void SetUp() override {
        FtpServer& server = GetParam()();
        if (!prepare(server))
            GTEST_SKIP() << "no FTP server for the test: " << server.refusal();
    }
};

// Cases for pyftpdlib with TLS, which logs a user in with a password.
class FtpLoginTest : public FtpFolderFixture, public ::testing::Test {
protected:
    void SetUp() override {
        if (!prepare(pyftpdlibTls()))
            GTEST_SKIP() << "no FTP server for the test: " << pyftpdlibTls().refusal();
    }
};

} // namespace rotaplan::testing
