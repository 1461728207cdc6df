#include "core/folders/RemoteAddress.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace rotaplan {
namespace {

using testing::thrownMessage;

struct AddressCase {
    const char* address;
    RemoteAddress expected;
};

const AddressCase kAddresses[] = {
    {"sftp://host/srv/cstrike", {"sftp", "", "host", 0, "/srv/cstrike"}},
    {"SFTP://host/srv/cstrike", {"sftp", "", "host", 0, "/srv/cstrike"}},
    {"sftp://gamer@host:2022/cstrike", {"sftp", "gamer", "host", 2022, "/cstrike"}},
    {"sftp://me%40work@host/a%20b/cstrike", {"sftp", "me@work", "host", 0, "/a b/cstrike"}},
    {"sftp://[::1]:2222/srv/cstrike", {"sftp", "", "::1", 2222, "/srv/cstrike"}},
    {"sftp://u@[fe80::1]/cstrike", {"sftp", "u", "fe80::1", 0, "/cstrike"}},
    {"sftp://host/~/hlds/cstrike", {"sftp", "", "host", 0, "hlds/cstrike"}},
    {"sftp://host/%D0%B8%D0%B3%D1%80%D0%B0/cstrike", {"sftp", "", "host", 0, "/игра/cstrike"}},
    {"ftp://host:21/cstrike", {"ftp", "", "host", 21, "/cstrike"}},
};

TEST(RemoteAddressTest, UrlsGiveTheirParts) {
    for (const AddressCase& row : kAddresses) {
        SCOPED_TRACE(row.address);
        const std::optional<RemoteAddress> parsed = parseRemoteAddress(row.address);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, row.expected);
    }
}

TEST(RemoteAddressTest, LocalPathsAreNoUrls) {
    for (const char* path : {"/srv/hlds/cstrike", "cstrike", "C:\\Games\\cstrike", "C://cstrike",
                             "./sftp:/x/cstrike", "1ftp://host/cstrike", "my folder://x", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(parseRemoteAddress(path).has_value());
    }
}

struct RefusedCase {
    const char* address;
    const char* why;
    // The address as the message names it, where that is not as given: never with a password.
    const char* shown = nullptr;
};

const RefusedCase kRefused[] = {
    {"sftp://user:secret@host/cstrike", "a password is never taken from an address",
     "sftp://user@host/cstrike"},
    {"ftp://alice:se:c@ret@127.0.0.1:21/x", "a password is never taken from an address",
     "ftp://alice@127.0.0.1:21/x"},
    {"sftp://user:secret@host", "it names no folder after the host", "sftp://user@host"},
    {"sftp://user:secret@host:0/x", "a password is never taken from an address",
     "sftp://user@host:0/x"},
    {"sftp://host", "it names no folder after the host"},
    {"sftp:///cstrike", "it names no host"},
    {"sftp://@host/cstrike", "the user name before '@' is empty"},
    {"sftp://host:/cstrike", "the port after ':' is empty"},
    {"sftp://host:0/cstrike", "the port must be a number from 1 to 65535"},
    {"sftp://host:65536/cstrike", "the port must be a number from 1 to 65535"},
    {"sftp://host:22x/cstrike", "the port must be a number from 1 to 65535"},
    {"sftp://[::1/cstrike", "'[' without ']' around the host"},
    {"sftp://[::1]x/cstrike", "only a port may follow ']'"},
    {"sftp://host/a%2/cstrike", "'%' must be followed by two hexadecimal digits"},
    {"sftp://host/a%zz/cstrike", "'%' must be followed by two hexadecimal digits"},
    {"sftp://host/cstrike%", "'%' must be followed by two hexadecimal digits"},
    {"sftp://host/a%00/cstrike", "it holds a NUL character"},
};

TEST(RemoteAddressTest, MalformedUrlsAreRefusedWithTheReason) {
    for (const RefusedCase& row : kRefused) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(thrownMessage([&] { parseRemoteAddress(row.address); }),
                  "\"" + std::string(row.shown != nullptr ? row.shown : row.address) +
                      "\" is not a valid address: " + row.why);
    }
}

} // namespace
} // namespace rotaplan
