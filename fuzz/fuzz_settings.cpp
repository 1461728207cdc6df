// Any bytes as the old settings.ini, and a value for `path` taken from the input. Properties:
// after writing `path`, reading gives exactly the written value; every line of the old text but
// the `path` entry is still there, byte for byte and in order; writing the same value again
// changes nothing; a value that cannot be stored is refused only for a reason.

#include "core/settings/ProfileText.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

using namespace rotaplan;
using fuzz::require;

constexpr std::string_view kSection = "SETTINGS";
constexpr std::string_view kKey = "path";

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

bool isPathEntry(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t'))
        key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.remove_suffix(1);
    if (key.size() != kKey.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if ((key[i] | 0x20) != kKey[i])
            return false;
    return true;
}

// Whether the old lines, less at most one `path` entry, appear in the new lines in their order.
bool keepsOtherLines(std::string_view oldText, std::string_view newText) {
    const auto a = linesOf(oldText);
    const auto b = linesOf(newText);
    if (b.size() > a.size() + 2) // at most a section header and the entry are new
        return false;
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // ahead[i]: the new lines used by matching a[0..i) as early as possible.
    std::vector<std::size_t> ahead(a.size() + 1, kNone);
    ahead[0] = 0;
    for (std::size_t i = 0; i < a.size() && ahead[i] != kNone; ++i) {
        std::size_t j = ahead[i];
        while (j < b.size() && b[j] != a[i])
            ++j;
        if (j < b.size())
            ahead[i + 1] = j + 1;
    }
    if (ahead[a.size()] != kNone)
        return true;
    // behind[i]: the first new line used by matching a[i..) as late as possible.
    std::vector<std::size_t> behind(a.size() + 1, kNone);
    behind[a.size()] = b.size();
    for (std::size_t i = a.size(); i-- > 0 && behind[i + 1] != kNone;) {
        std::size_t j = behind[i + 1];
        while (j > 0 && b[j - 1] != a[i])
            --j;
        if (j > 0)
            behind[i] = j - 1;
    }
    for (std::size_t k = 0; k < a.size(); ++k)
        if (isPathEntry(a[k]) && ahead[k] != kNone && behind[k + 1] != kNone &&
            ahead[k] <= behind[k + 1])
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // Two bytes give the length of the value that follows; the rest is the old file.
    const std::size_t wanted = (data[0] | (std::size_t(data[1]) << 8)) % 4096;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string_view value = input.substr(0, wanted);
    const std::string_view oldText = input.substr(value.size());

    const auto updated = setProfileValue(oldText, kSection, kKey, value);
    if (!updated) {
        require(value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos ||
                    value.size() + 2 > kProfileValueLimit,
                "only a value with a break or NUL, or one too long, is refused");
        return 0;
    }
    require(findProfileValue(*updated, kSection, kKey) == value, "path reads back as written");
    require(keepsOtherLines(oldText, *updated), "every other line of the old file stays");
    require(setProfileValue(*updated, kSection, kKey, value) == *updated,
            "writing the same value again changes nothing");
    return 0;
}
