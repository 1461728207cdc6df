// A mask and a name from the input. Properties: no crash and no hang however many '*' the mask
// holds; on short inputs, the same answer as a plain reference matcher.

#include "fs/MaskMatch.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using rotaplan::fuzz::require;

bool sameLetter(char a, char b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return fold(a) == fold(b);
}

// Table of "name[i..] matches mask[j..]", filled from the ends.
bool referenceMatch(std::string_view name, std::string_view mask) {
    const std::size_t n = name.size(), m = mask.size();
    std::vector<std::vector<char>> match(n + 1, std::vector<char>(m + 1, 0));
    match[n][m] = 1;
    for (std::size_t j = m; j-- > 0;)
        match[n][j] = mask[j] == '*' && match[n][j + 1];
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            match[i][j] = mask[j] == '*' ? match[i][j + 1] || match[i + 1][j]
                                         : (mask[j] == '?' || sameLetter(mask[j], name[i])) &&
                                               match[i + 1][j + 1];
    return match[0][0];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // Two bytes give the length of the mask that follows; the rest is the name.
    const std::size_t wanted = data[0] | (std::size_t(data[1]) << 8);
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string_view mask = input.substr(0, wanted);
    const std::string_view name = input.substr(mask.size());
    const bool matched = rotaplan::fs::matchesMask(name, mask);
    if (name.size() <= 64 && mask.size() <= 64)
        require(matched == referenceMatch(name, mask), "agrees with the reference matcher");
    return 0;
}
