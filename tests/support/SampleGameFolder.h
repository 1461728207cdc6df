#pragma once

#include <string>
#include <vector>

namespace rotaplan::testing {

// What the sample game folder in examples/ holds: its cycle in the file's order, and its maps in
// the order the maps list sorts them.
inline const std::vector<std::string> kSampleCycleLines = {"dust_valley", "harbor_run", "ARENA2",
                                                           "lumber_mill", "ice_works"};
inline const std::vector<std::string> kSampleMapNames = {
    ".secret_base", "ARENA2",         "canyon_pass", "dust_valley",  "frost_bite",
    "harbor_run",   "ice_works",      "lumber_mill", "night_market", "Office_Tower",
    "rail_yard",    "Summit_Station", "workshop"};

} // namespace rotaplan::testing
