#pragma once

#include "tests/support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace rotaplan::testing {

// A web server of the tests' own on 127.0.0.1 (tests/http/http_test_server.py), serving a
// folder made for it, with a download mirror's habits under path prefixes. Stopped when
// destroyed.
class WebServer {
public:
    struct Habits {
        // With the run's certificate.
        bool tls = false;
        // HEAD answered 405 Method Not Allowed; a ranged GET answered.
        std::vector<std::string> refuseHead = {};
        // HEAD answered 405; a GET answered with the whole file, whatever its range.
        std::vector<std::string> wholeFiles = {};
        // A missing file answered 200 with an HTML page.
        std::vector<std::string> htmlPages = {};
        // A prefix and where it redirects (302), the rest of the path after it.
        std::vector<std::pair<std::string, std::string>> redirects = {};
        // A prefix and the seconds it waits before any answer.
        std::vector<std::pair<std::string, int>> slow = {};
    };
    struct LoggedRequest {
        std::string method;
        std::string path;
        std::string userAgent;
        // The bytes of the body the server managed to send; 0 while it still sends.
        std::size_t sent = 0;
        // The client's end of the connection: a connection of its own.
        int clientPort = 0;
    };

    explicit WebServer(const Habits& habits);
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;
    ~WebServer();

    // Empty when running; else why the machine refuses, for GTEST_SKIP.
    const std::string& refusal() const { return refusal_; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", without a '/' after it.
    std::string origin() const;
    // The folder the server serves, on this machine: "/" in a URL.
    std::string servedFolder() const { return root_.file("served"); }
    // Writes a file of `size` bytes at the URL path `path` ("mirror/maps/x.bsp").
    void serve(const std::string& path, std::size_t size) const;
    // Every request so far, once the server is done with each or after 5 s.
    std::vector<LoggedRequest> requests() const;

private:
    TempDir root_;
    bool tls_ = false;
    std::string refusal_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace rotaplan::testing
