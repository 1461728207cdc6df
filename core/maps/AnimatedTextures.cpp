/*
 * Checks a map's textures the way the engine links animated textures on load. Names are first
 * turned into the engine's copy; then each unlinked '+' or '-' name gathers every name from itself
 * on with the same text after its second character into one set, marking which of the frames 0-19
 * it holds. A set fails at a name with no frame character, or at a gap below its highest frame in
 * the 0-9 group or in the A-J group, and the first failure met in texture order is returned.
 */
#include "core/maps/AnimatedTextures.h"

#include "core/text/ShownText.h"

#include <algorithm>
#include <array>
#include <optional>

namespace rotaplan {

namespace {

bool animates(const std::string& name) {
    return !name.empty() && (name.front() == '+' || name.front() == '-');
}

// The engine's copy of the name: a '~' anywhere turns the third character into a blank.
std::string engineName(const std::string& name) {
    std::string copy = name;
    if (copy.find('~') != std::string::npos) {
        // A name shorter than three characters is padded with NULs so its third can be set: "~"
        // becomes "~", NUL, blank.
        copy.resize(std::max<std::size_t>(copy.size(), 3), '\0');
        copy[2] = ' ';
    }
    return copy;
}

// The frame a name's second character gives: 0-9, or 10-19 for A-J in either case.
std::optional<int> frame(const std::string& name) {
    char c = name.size() > 1 ? name[1] : '\0';
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'J')
        return 10 + c - 'A';
    return std::nullopt;
}

std::string stops(const std::string& message) {
    return "the server stops (\"Mod_LoadTextures: " + message + "\")";
}

} // namespace

std::string animationError(const std::vector<MapTexture>& textures) {
    std::vector<std::string> names;
    names.reserve(textures.size());
    for (const MapTexture& texture : textures)
        names.push_back(engineName(texture.name));
    std::vector<bool> linked(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!animates(names[i]) || linked[i])
            continue;
        const std::string shown = shownText(names[i]);
        std::array<bool, 20> frames{};
        // A name shorter than two characters has an empty base.
        const std::string_view base =
            std::string_view(names[i]).substr(std::min<std::size_t>(2, names[i].size()));
        // Starting at i is enough: an earlier animating name with the same base would have linked
        // this one already.
        for (std::size_t j = i; j < names.size(); ++j) {
            // A '+' and a '-' name with the same base join one set.
            if (!animates(names[j]) || std::string_view(names[j]).substr(
                                           std::min<std::size_t>(2, names[j].size())) != base)
                continue;
            const std::optional<int> at = frame(names[j]);
            if (!at)
                return "animated texture '" + shownText(names[j]) + "' has no frame number or " +
                       "letter (0-9, A-J) as its second character: " +
                       stops("Bad animating texture " + shown);
            frames[static_cast<std::size_t>(*at)] = true;
            linked[j] = true;
        }
        for (const std::size_t first : {std::size_t{0}, std::size_t{10}}) {
            // count is one past the highest frame present in the group: frames 0, 1 and 3 give 4,
            // and the loop below then finds frame 2 missing.
            std::size_t count = 0;
            for (std::size_t k = 0; k < 10; ++k) {
                if (frames[first + k])
                    count = k + 1;
            }
            for (std::size_t k = 0; k < count; ++k) {
                if (!frames[first + k])
                    return "animated texture '" + shown + "' lacks its frame " +
                           std::string(1, first == 0 ? static_cast<char>('0' + k)
                                                     : static_cast<char>('A' + k)) +
                           ": " + stops("Missing frame " + std::to_string(k) + " of " + shown);
            }
        }
    }
    // Empty when no name animates or every set is whole.
    return {};
}

} // namespace rotaplan
