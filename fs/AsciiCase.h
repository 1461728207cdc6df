#pragma once

namespace rotaplan::fs {

// ASCII letters to lower case, every other byte as it is: how the system's file names and the
// settings file's keys ignore case, whatever the user's locale.
constexpr char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace rotaplan::fs
