#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

// A fresh folder for a benchmark's fixture files, under the system's temporary folder.
inline std::filesystem::path makeBenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rotaplan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}
