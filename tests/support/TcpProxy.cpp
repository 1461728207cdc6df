#include "TcpProxy.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rotaplan::testing {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

} // namespace

TcpProxy::TcpProxy(int targetPort) : targetPort_(targetPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

void TcpProxy::cutAfterClientBytes(std::size_t bytes) { cutAt_ = clientBytes_ + bytes; }

void TcpProxy::run() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in target = loopback(targetPort_);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
            relay(client, server);
        ::close(server);
        ::close(client);
    }
}

void TcpProxy::relay(int client, int server) {
    char buffer[16384];
    while (!stopping_) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (stalled_ || ::poll(ends, 2, 100) <= 0) {
            if (stalled_)
                ::usleep(50'000);
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if ((ends[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const int from = i == 0 ? client : server;
            const int to = i == 0 ? server : client;
            std::size_t wanted = sizeof buffer;
            if (i == 0 && cutAt_ - clientBytes_ < wanted)
                wanted = cutAt_ - clientBytes_;
            if (wanted == 0) {
                cutAt_ = static_cast<std::size_t>(-1);
                return;
            }
            const ssize_t n = ::read(from, buffer, wanted);
            if (n <= 0)
                return;
            if (i == 0)
                clientBytes_ += static_cast<std::size_t>(n);
            for (ssize_t done = 0; done < n;) {
                const ssize_t m =
                    ::send(to, buffer + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
                if (m <= 0)
                    return;
                done += m;
            }
        }
    }
}

} // namespace rotaplan::testing
