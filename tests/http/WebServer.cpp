#include "tests/http/WebServer.h"

#include "tests/support/LocalServer.h"
#include "tests/support/TestCertificate.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace rotaplan::testing {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

} // namespace

WebServer::WebServer(const Habits& habits) : tls_(habits.tls) {
    if (!std::filesystem::exists(kPython)) {
        refusal_ = std::string(kPython) + " is missing (Debian's python3)";
        return;
    }
    std::vector<std::string> command{kPython, ROTAPLAN_HTTP_TEST_SERVER, "--root", servedFolder(),
                                     "--log", root_.file("requests")};
    try {
        std::filesystem::create_directories(servedFolder());
        if (habits.tls)
            command.insert(command.end(), {"--certificate", testCertificate().certificate, "--key",
                                           testCertificate().key});
    } catch (const std::exception& error) {
        refusal_ = error.what();
        return;
    }
    for (const std::string& prefix : habits.refuseHead)
        command.insert(command.end(), {"--refuse-head", prefix});
    for (const std::string& prefix : habits.wholeFiles)
        command.insert(command.end(), {"--whole-files", prefix});
    for (const std::string& prefix : habits.htmlPages)
        command.insert(command.end(), {"--html-pages", prefix});
    for (const auto& [prefix, target] : habits.redirects)
        command.insert(command.end(), {"--redirect", prefix + "=" + target});
    for (const auto& [prefix, seconds] : habits.slow)
        command.insert(command.end(), {"--slow", prefix + "=" + std::to_string(seconds)});
    port_ = spawnServerTellingPort(command, root_.file("log"), pid_);
    if (port_ == 0 || !waitUntilListening(port_, pid_))
        refusal_ = "the web server did not start: see " + root_.file("log");
}

WebServer::~WebServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string WebServer::origin() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

void WebServer::serve(const std::string& path, std::size_t size) const {
    const std::filesystem::path file = std::filesystem::path(servedFolder()) / path;
    std::filesystem::create_directories(file.parent_path());
    writeBytes(file.string(), std::string(size, 'x'));
}

std::vector<WebServer::LoggedRequest> WebServer::requests() const {
    std::vector<LoggedRequest> requests;
    std::ifstream log(root_.file("requests"));
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        LoggedRequest request;
        std::string sent;
        std::getline(fields, request.method, '\t');
        std::getline(fields, request.path, '\t');
        std::getline(fields, request.userAgent, '\t');
        std::getline(fields, sent);
        request.sent = sent.empty() ? 0 : std::stoul(sent);
        requests.push_back(std::move(request));
    }
    return requests;
}

} // namespace rotaplan::testing
