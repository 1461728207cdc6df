/*
 * Keeps accepted certificate fingerprints in a map by host:port, read once from the file at
 * construction; remember adds to the map and, with a path, appends a line to the file.
 */
#include "remote/ftp/KnownCertificates.h"

#include "fs/AccessError.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rotaplan::ftp {

KnownCertificates::KnownCertificates(std::string path) : path_(std::move(path)) {
    if (path_.empty())
        return;
    // A missing or unreadable file yields no entries.
    std::ifstream file(path_);
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string hostPort, fingerprint;
        // Lines with fewer than two words, or starting with '#', are skipped; words after the
        // second are ignored.
        if (words >> hostPort >> fingerprint && !hostPort.starts_with('#'))
            known_.emplace(hostPort, fingerprint);
    }
}

std::optional<std::string> KnownCertificates::fingerprintOf(const std::string& hostPort) const {
    const auto found = known_.find(hostPort);
    if (found == known_.end())
        return std::nullopt;
    return found->second;
}

void KnownCertificates::remember(const std::string& hostPort, const std::string& fingerprint) {
    known_[hostPort] = fingerprint;
    if (path_.empty())
        return;
    std::error_code error;
    // A failure to create the folder is left to show up as the write failing below.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
    std::ofstream file(path_, std::ios::app);
    file << hostPort << ' ' << fingerprint << '\n';
    file.flush();
    if (!file)
        throw AccessError("Cannot write file \"" + path_ + "\". The certificate of " + hostPort +
                          " was not remembered");
}

} // namespace rotaplan::ftp
