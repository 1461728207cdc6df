#pragma once

#include <map>
#include <optional>
#include <string>

namespace rotaplan::ftp {

// The certificates a user accepted, by host and port: a file of "host:port SHA256:AB:CD:..."
// lines beside the settings. Without a file they are remembered for this object's life only.
class KnownCertificates {
public:
    explicit KnownCertificates(std::string path);

    std::optional<std::string> fingerprintOf(const std::string& hostPort) const;
    // Throws AccessError when the file can't be written.
    void remember(const std::string& hostPort, const std::string& fingerprint);

private:
    std::string path_;
    std::map<std::string, std::string> known_;
};

} // namespace rotaplan::ftp
