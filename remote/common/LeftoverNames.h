#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rotaplan::remote {

// A temporary this old belongs to no running save: the stall limits end a stalled one long
// before.
inline constexpr std::int64_t kLeftoverAge = 3600;
inline constexpr std::string_view kTemporaryEnd = ".tmp";
inline constexpr std::string_view kBackupEnd = ".bak";

// Seconds since the epoch, as the names below hold them.
std::int64_t secondsNow();

// ".NAME.TIME-RANDOM.END": hidden, beside the file, with the time it was made.
std::string leftoverName(const std::string& name, std::string_view end);

// The time in the name of one of the file's leftovers with that end; nothing for other names.
std::optional<std::int64_t> leftoverTime(const std::string& name, std::string_view candidate,
                                         std::string_view end);

// ".NAME.bak", where the backup sequence moves the old file: always the same name, so that a
// backup the listing leaves out (a server that lists no hidden names) is still found by it.
std::string backupName(const std::string& name);
// Whether the candidate is a backup of the file: by that name, or with a time in it as the
// leftovers of earlier versions have.
bool isBackupName(const std::string& name, std::string_view candidate);

} // namespace rotaplan::remote
