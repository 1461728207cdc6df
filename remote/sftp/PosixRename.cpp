/*
 * Speaks just enough SFTP by hand on a second channel to send one extended request and read its
 * status. open creates the channel on the shared connection, starts the sftp subsystem and
 * exchanges INIT for VERSION; if any step fails, the channel is freed and reset to null, so the
 * next rename tries again. send and receive frame each packet as a four-byte big-endian length
 * followed by the payload.
 */
#include "remote/sftp/PosixRename.h"

#include <cstdint>

namespace rotaplan::sftp {

namespace {

constexpr unsigned char kInit = 1;
constexpr unsigned char kVersion = 2;
constexpr unsigned char kStatus = 101;
constexpr unsigned char kExtended = 200;
constexpr std::uint32_t kLargestReply = 256 * 1024;

// Big-endian, as SFTP numbers are: 0x01020304 becomes the bytes 01 02 03 04.
void putUint32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

void putString(std::string& out, const std::string& text) {
    putUint32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Reads four bytes starting at `at`; callers check first that the string is long enough.
std::uint32_t getUint32(const std::string& in, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(in[at + i]);
    return value;
}

} // namespace

PosixRename::~PosixRename() {
    if (channel_ == nullptr)
        return;
    ssh_channel_close(channel_);
    ssh_channel_free(channel_);
}

int PosixRename::rename(const std::string& from, const std::string& to) {
    const StallWatchdog::Call call(connection_.watchdog());
    if (channel_ == nullptr && !open())
        return -1;
    // Each request gets a new id, so a stale reply to an earlier request fails the id check below.
    const std::uint32_t id = nextId_++;
    std::string request(1, static_cast<char>(kExtended));
    putUint32(request, id);
    putString(request, "posix-rename@openssh.com");
    putString(request, from);
    putString(request, to);
    std::string reply;
    // A STATUS reply is the type byte, the id and the status code, so it has at least 9 bytes; the
    // code sits at offset 5.
    if (!send(request) || !receive(reply) || reply.size() < 9 ||
        static_cast<unsigned char>(reply[0]) != kStatus || getUint32(reply, 1) != id)
        return -1;
    return static_cast<int>(getUint32(reply, 5));
}

bool PosixRename::open() {
    channel_ = ssh_channel_new(connection_.ssh());
    if (channel_ == nullptr)
        return false;
    std::string init(1, static_cast<char>(kInit));
    // Asks for version 3; only the reply's type is checked, not the version the server offers.
    putUint32(init, 3);
    std::string version;
    if (ssh_channel_open_session(channel_) != SSH_OK ||
        ssh_channel_request_subsystem(channel_, "sftp") != SSH_OK || !send(init) ||
        !receive(version) || version.empty() ||
        static_cast<unsigned char>(version[0]) != kVersion) {
        ssh_channel_free(channel_);
        channel_ = nullptr;
        return false;
    }
    return true;
}

bool PosixRename::send(const std::string& payload) {
    std::string packet;
    putUint32(packet, static_cast<std::uint32_t>(payload.size()));
    packet += payload;
    return ssh_channel_write(channel_, packet.data(), static_cast<std::uint32_t>(packet.size())) ==
           static_cast<int>(packet.size());
}

bool PosixRename::receive(std::string& payload) {
    auto readExactly = [this](char* data, std::uint32_t size) {
        std::uint32_t done = 0;
        while (done < size) {
            // A read may return fewer bytes than asked, so it loops; 0 or an error ends it as a
            // failure.
            const int n = ssh_channel_read(channel_, data + done, size - done, 0);
            if (n <= 0)
                return false;
            done += static_cast<std::uint32_t>(n);
        }
        return true;
    };
    std::string length(4, '\0');
    if (!readExactly(length.data(), 4))
        return false;
    const std::uint32_t size = getUint32(length, 0);
    // A zero length can't hold even a type byte, and a length over kLargestReply is refused before
    // any buffer is sized from it.
    if (size == 0 || size > kLargestReply)
        return false;
    payload.assign(size, '\0');
    return readExactly(payload.data(), size);
}

} // namespace rotaplan::sftp
