/*
 * Builds the User-Agent from a table of game folder names and their Steam application ids.
 */
#include "remote/http/ClientUserAgent.h"

#include "fs/AsciiCase.h"

#include <array>
#include <utility>

namespace rotaplan::http {

std::string clientUserAgent(std::string_view gameFolderName) {
    static constexpr std::array<std::pair<std::string_view, int>, 9> kApplications{{
        {"cstrike", 10},
        {"tfc", 20},
        {"dod", 30},
        {"dmc", 40},
        {"gearbox", 50},
        {"ricochet", 60},
        {"valve", 70},
        {"czero", 80},
        {"bshift", 130},
    }};
    // Half-Life's id, for a folder the table doesn't hold; the match ignores ASCII case, so
    // "CStrike" gives 10.
    int application = 70;
    for (const auto& [folder, id] : kApplications) {
        if (fs::equalIgnoringAsciiCase(folder, gameFolderName))
            application = id;
    }
    return "Valve/Steam HTTP Client 1.0 (" + std::to_string(application) + ")";
}

} // namespace rotaplan::http
