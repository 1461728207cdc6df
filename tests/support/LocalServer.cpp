/*
 * Test helpers that start server programs as child processes on POSIX and reach them over
 * 127.0.0.1. A test picks a port with freePort or learns one from spawnServerTellingPort, starts
 * the server with spawnProgram, and polls waitUntilListening until it accepts connections or has
 * exited. runCommand captures a shell command's output through popen.
 */
#include "tests/support/LocalServer.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan::testing {

// Binding to port 0 makes the system choose the port, which getsockname reads back. The socket is
// closed before returning, so another program may take the port before the caller does. The result
// is 0 when bind or getsockname fails.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

bool waitUntilListening(int port, pid_t& server) {
    // 100 tries, 50 ms apart, give the 5 s limit.
    for (int tries = 0; tries < 100; ++tries) {
        if (accepts(port))
            return true;
        // With WNOHANG, waitpid returns the pid only once the child has exited, and that call also
        // reaps it.
        if (::waitpid(server, nullptr, WNOHANG) == server) {
            server = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string runCommand(const std::string& command) {
    // pclose as the deleter closes the pipe if reading throws. release() then hands it to the
    // explicit pclose, so it is closed once and a non-zero exit status can throw.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    if (::pclose(pipe.release()) != 0)
        throw std::runtime_error("failed: " + command);
    return output;
}

void EndlessListings::addTo(std::vector<std::string>& command) const {
    if (on)
        command.emplace_back("--endless-listings");
    // The delay goes as seconds in std::to_string's six-decimal form: 250 ms becomes "0.250000".
    if (delay.count() > 0)
        command.insert(
            command.end(),
            {"--listing-delay", std::to_string(std::chrono::duration<double>(delay).count())});
}

pid_t spawnProgram(const std::vector<std::string>& command, const std::string& log,
                   int outputPipe) {
    const pid_t pid = ::fork();
    // In the child, execv does no PATH search, so the first word of the command must be the
    // program's path. Exit status 127 means the exec itself failed.
    if (pid == 0) {
        const int logFile = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(outputPipe >= 0 ? outputPipe : logFile, 1);
        ::dup2(logFile, 2);
        std::vector<char*> arguments;
        for (const std::string& argument : command)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    return pid;
}

int spawnServerTellingPort(const std::vector<std::string>& command, const std::string& log,
                           pid_t& server) {
    int output[2];
    if (::pipe(output) != 0)
        return 0;
    server = spawnProgram(command, log, output[1]);
    ::close(output[1]);
    std::string line;
    for (char c = 0; ::read(output[0], &c, 1) == 1 && c != '\n';)
        line += c;
    ::close(output[0]);
    try {
        // std::stoi reads a leading number ("8080x" gives 8080) and throws on text that does not
        // start with one, which yields 0.
        return line.empty() ? 0 : std::stoi(line);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace rotaplan::testing
