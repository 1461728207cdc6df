#include "core/text/Collation.h"

#include "fs/AsciiCase.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <locale>
#include <memory>

namespace rotaplan {

Collation::Collation() : key_([](std::string_view name) { return fs::lowerAscii(name); }) {}

Collation::Collation(KeyFunction key) : key_(std::move(key)) {}

namespace {

// Folds case through the locale's wide characters, then asks the locale for the collation key.
// A name the locale cannot decode is read byte by byte as Latin-1, as the list shows it, so that
// it sorts among the others by what the user sees.
class LocaleKey {
public:
    explicit LocaleKey(const std::locale& locale)
        : locale_(locale), ctype_(std::use_facet<std::ctype<wchar_t>>(locale_)),
          codecvt_(std::use_facet<std::codecvt<wchar_t, char, std::mbstate_t>>(locale_)),
          collate_(std::use_facet<std::collate<wchar_t>>(locale_)) {}

    std::string operator()(std::string_view name) const {
        std::wstring wide = decoded(name);
        if (wide.find(L'\0') != std::wstring::npos)
            return fs::lowerAscii(name);
        ctype_.tolower(wide.data(), wide.data() + wide.size());
        std::wstring transformed = collate_.transform(wide.data(), wide.data() + wide.size());
        // Wide key to bytes, big-endian per unit, so that byte order equals unit order.
        std::string key;
        key.reserve(transformed.size() * 4);
        for (wchar_t w : transformed) {
            auto u = static_cast<std::uint32_t>(w);
            key.push_back(static_cast<char>(u >> 24));
            key.push_back(static_cast<char>((u >> 16) & 0xff));
            key.push_back(static_cast<char>((u >> 8) & 0xff));
            key.push_back(static_cast<char>(u & 0xff));
        }
        return key;
    }

private:
    std::wstring decoded(std::string_view name) const {
        std::wstring wide(name.size(), L'\0');
        std::mbstate_t state{};
        const char* from_next = nullptr;
        wchar_t* to_next = nullptr;
        auto result = codecvt_.in(state, name.data(), name.data() + name.size(), from_next,
                                  wide.data(), wide.data() + wide.size(), to_next);
        if (result == std::codecvt_base::ok) {
            wide.resize(static_cast<size_t>(to_next - wide.data()));
            return wide;
        }
        for (std::size_t i = 0; i < name.size(); ++i)
            wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(name[i]));
        return wide;
    }

    std::locale locale_;
    const std::ctype<wchar_t>& ctype_;
    const std::codecvt<wchar_t, char, std::mbstate_t>& codecvt_;
    const std::collate<wchar_t>& collate_;
};

std::string userCollateName() {
    for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

} // namespace

Collation Collation::forLocale(const std::string& name) {
    if (name.empty() || name == "C" || name == "POSIX")
        return Collation();
    try {
        auto key = std::make_shared<LocaleKey>(std::locale(name));
        return Collation([key](std::string_view n) { return (*key)(n); });
    } catch (const std::exception&) {
        return Collation();
    }
}

Collation Collation::userLocale() { return forLocale(userCollateName()); }

} // namespace rotaplan
