#pragma once

#include "core/folders/GameFiles.h"
#include "core/folders/GameFolder.h"
#include "remote/common/RemoteBounds.h"
#include "tests/support/BoundedCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace rotaplan::testing {

// Against a server that lists every folder without end: each listing a game folder makes (its
// maps, the folders beside it searched for a WAD, the game folder searched for what a save left,
// mapcycle.txt being missing) must end at the limits, in entries and in bytes, naming the folder.
// `open` opens the folder at `address` with the limits given.
inline void expectEveryListingEndsAtItsBounds(
    const std::string& address,
    const std::function<std::unique_ptr<GameFolder>(const remote::ListingLimits&)>& open) {
    const auto listMaps = [](GameFolder& folder) {
        const std::unique_ptr<MapsListing> listing = folder.listMaps(kMapMask);
        for (std::string name; listing->next(name);) {
        }
    };
    const struct {
        const char* listing;
        std::function<void(GameFolder&)> make;
        std::string folder;
    } rows[] = {
        {"the maps", listMaps, address + "/maps"},
        {"the folders beside the game folder, searched for a WAD",
         [](GameFolder& folder) { folder.findFiles({"valve/halflife.wad"}); },
         address.substr(0, address.rfind('/'))},
        {"the game folder, searched for what a save left",
         [](GameFolder& folder) { folder.hasCycleFile(); }, address},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.listing);
        for (const auto& [limits, why] :
             {std::pair{remote::ListingLimits{.entries = 5000}, "It holds more than 5000 entries"},
              std::pair{remote::ListingLimits{.bytes = 64 * 1024},
                        "Its listing is larger than 64 KiB"}}) {
            const std::unique_ptr<GameFolder> folder = open(limits);
            EXPECT_EQ(thrownWithin(*folder, std::chrono::seconds(20), [&] { row.make(*folder); }),
                      "Cannot read folder \"" + row.folder + "\". " + why);
        }
    }
}

} // namespace rotaplan::testing
