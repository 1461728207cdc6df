#pragma once

#include "fs/AsciiCase.h"

#include <functional>
#include <string>
#include <string_view>

namespace rotaplan {

// Order of the available-maps list: alphabetical without regard to letter case, by the user's
// locale, ties broken by the bytes. Each name gets a sort key once; keys compare as bytes.
class Collation {
public:
    using KeyFunction = std::function<std::string(std::string_view)>;

    // Case-insensitive byte order, as in the C locale.
    Collation();
    explicit Collation(KeyFunction key);

    // The collation of the user's locale (LC_ALL, LC_COLLATE, LANG), falling back to the
    // C order when that locale cannot be loaded.
    static Collation userLocale();
    static Collation forLocale(const std::string& name);

    std::string key(std::string_view name) const { return key_(name); }

    // Strict order on (key, name).
    static bool less(std::string_view keyA, std::string_view nameA, std::string_view keyB,
                     std::string_view nameB) {
        int c = keyA.compare(keyB);
        return c != 0 ? c < 0 : nameA < nameB;
    }

private:
    KeyFunction key_;
};

} // namespace rotaplan
