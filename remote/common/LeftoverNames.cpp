/*
 * Names the hidden temporary and backup files placed beside a saved file, and recognizes those
 * names later by reading back the time they hold.
 */
#include "remote/common/LeftoverNames.h"

#include <chrono>
#include <random>

namespace rotaplan::remote {

namespace {

constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kRandomLength = 12;

} // namespace

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string leftoverName(const std::string& name, std::string_view end) {
    // A new generator is seeded from random_device on each call, so names made within the same
    // second still differ in their random part.
    std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string random(kRandomLength, 'x');
    for (char& c : random)
        c = kAlphabet[pick(generator)];
    // For "mapcycle.txt" and ".tmp" this gives ".mapcycle.txt.<seconds>-<12 letters or
    // digits>.tmp".
    return "." + name + "." + std::to_string(secondsNow()) + "-" + random + std::string(end);
}

std::optional<std::int64_t> leftoverTime(const std::string& name, std::string_view candidate,
                                         std::string_view end) {
    const std::string start = "." + name + ".";
    if (!candidate.starts_with(start) || !candidate.ends_with(end))
        return std::nullopt;
    candidate.remove_prefix(start.size());
    candidate.remove_suffix(end.size());
    const std::size_t dash = candidate.find('-');
    // The first dash splits the time from the random part, since the alphabet holds no dash: the
    // time must be 1 to 19 digits and the rest exactly 12 alphabet characters.
    if (dash == 0 || dash == std::string_view::npos || dash > 19 ||
        candidate.size() - dash - 1 != kRandomLength ||
        candidate.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos ||
        candidate.substr(dash + 1).find_first_not_of(kAlphabet) != std::string_view::npos)
        return std::nullopt;
    return std::stoll(std::string(candidate.substr(0, dash)));
}

std::string backupName(const std::string& name) { return "." + name + std::string(kBackupEnd); }

bool isBackupName(const std::string& name, std::string_view candidate) {
    // Accepts both the fixed backup name and the timed names that leftoverName produces with the
    // .bak end.
    return candidate == backupName(name) || leftoverTime(name, candidate, kBackupEnd).has_value();
}

} // namespace rotaplan::remote
