#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rotaplan::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // The path of `name` in here, with the system's own separators.
    std::string file(std::string_view name) const {
        return (path_ / name).make_preferred().string();
    }

    // Copies examples/server/cstrike here as <this>/cstrike and gives its path.
    std::string copyExampleGameFolder() const;

private:
    std::filesystem::path path_;
};

void writeBytes(const std::string& path, std::string_view bytes);
std::string readBytes(const std::string& path);

} // namespace rotaplan::testing
