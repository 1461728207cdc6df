#include "tests/http/WebServer.h"

#include "tests/support/LocalServer.h"
#include "tests/support/TestCertificate.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <sys/wait.h>

namespace rotaplan::testing {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

} // namespace

WebServer::WebServer(const Habits& habits) : tls_(habits.tls) {
    if (!std::filesystem::exists(kPython)) {
        // The constructor stops here with pid_ still -1, so the destructor sends no signal.
        refusal_ = std::string(kPython) + " is missing (Debian's python3)";
        return;
    }
    // The server serves servedFolder() and logs to root_'s "requests" file, the one requests()
    // reads.
    std::vector<std::string> command{kPython, ROTAPLAN_HTTP_TEST_SERVER, "--root", servedFolder(),
                                     "--log", root_.file("requests")};
    // Creating the folder and making the certificate can throw; either error becomes the refusal.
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
    // A port of 0 means the child never reported one; waitUntilListening then checks that the port
    // takes connections.
    if (port_ == 0 || !waitUntilListening(port_, pid_))
        refusal_ = "the web server did not start: see " + root_.file("log");
}

WebServer::~WebServer() {
    // SIGTERM, then waitpid, so the child is reaped before the member TempDir is destroyed.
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
    // The content is `size` 'x' bytes, since only the size matters to the mirror check; size 0
    // writes an empty file.
    writeBytes(file.string(), std::string(size, 'x'));
}

std::vector<WebServer::LoggedRequest> WebServer::requests() const {
    // Rereads the log every 20 ms, for at most 5 s.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // Keyed by the first field of each log line, so a request's two lines meet in one entry.
        // The list comes out in the string order of those keys.
        std::map<std::string, LoggedRequest> requests;
        std::size_t done = 0;
        std::ifstream log(root_.file("requests"));
        for (std::string line; std::getline(log, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');)
                fields.push_back(field);
            // A five-field line opens a request: key, method, path, user agent and client port.
            // sent stays 0 until a two-field line (key and bytes sent) closes it.
            if (fields.size() == 5) {
                requests[fields[0]] = {fields[1], fields[2], fields[3], 0, std::stoi(fields[4])};
            } else if (fields.size() == 2) {
                requests[fields[0]].sent = std::stoul(fields[1]);
                ++done;
            }
        }
        // Returns once every logged request has its closing line, so each sent is final. After 5 s
        // it returns what it has, with unclosed requests at sent 0.
        if (done == requests.size() || std::chrono::steady_clock::now() > giveUp) {
            std::vector<LoggedRequest> list;
            for (auto& entry : requests)
                list.push_back(std::move(entry.second));
            return list;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace rotaplan::testing
