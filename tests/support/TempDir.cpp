/*
 * Makes a uniquely named folder under the system temporary folder, using random names on Windows
 * and mkdtemp elsewhere, and removes it with everything in it when the object dies. The destructor
 * passes an error_code to every filesystem call, so failures there are ignored rather than thrown.
 * The free helpers write and read whole files as raw bytes.
 */
#include "tests/support/TempDir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace rotaplan::testing {

#ifdef _WIN32
// The runtime has no mkdtemp: a random name, taken only when no folder has it yet.
TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate =
            std::filesystem::temp_directory_path() / ("rotaplan-test-" + std::to_string(random()));
        // create_directory returns false when the name is already taken, so a clash moves on to
        // another random name; after 100 clashes construction throws.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.make_preferred();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}
#else
TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rotaplan-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so pattern holds the made path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}
#endif

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave folders without permissions behind; give them back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A folder gets its permissions back before increment descends into it, so its contents
        // can be listed and removed. Links are skipped so that permissions never reaches a folder
        // outside this one.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    // The iterator does not visit the root itself, so the root gets its permissions here.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::copyExampleGameFolder() const {
    auto target = path_ / "cstrike";
    std::filesystem::copy(std::filesystem::path(ROTAPLAN_EXAMPLES_DIR) / "server" / "cstrike",
                          target, std::filesystem::copy_options::recursive);
    return target.string();
}

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace rotaplan::testing
