#pragma once

#include "core/maps/EntityText.h"
#include "core/maps/MapGeometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rotaplan {

// What a map is, from its file alone: its size and version, how large its playable space is,
// how many players its spawn points take, what the teams play for, and where each of these lies.
// The game library's rules come from its Counter-Strike code: each team takes as many players as
// it has spawn points (TeamFull), and where a map lacks an entity the game stands in for it
// with the spawn points or the points it has (CheckMapConditions, HandleSignals).

enum class MarkKind {
    TerroristSpawn,        // info_player_deathmatch
    CounterTerroristSpawn, // info_player_start
    BombTarget,            // func_bomb_target, info_bomb_target
    Hostage,               // hostage_entity, monster_scientist
    HostageRescue,         // func_hostage_rescue, info_hostage_rescue
    VipStart,              // info_vip_start
    VipSafetyZone,         // func_vip_safetyzone
    EscapeZone,            // func_escapezone
    BuyZone,               // func_buyzone
};

enum class MapTeam { Any, Terrorists, CounterTerrorists };

// What the teams play for; a map may have several, or none.
enum class Objective { BombTargets, Hostages, Vip, Escape };

// An entity the facts count, or a zone the game makes in its place.
struct MapMark {
    MarkKind kind = MarkKind::TerroristSpawn;
    std::string className;
    // Who it is for: the spawns' team, the team a buy zone's "team" key names.
    MapTeam team = MapTeam::Any;
    // A point entity's origin (mins and maxs alike), or the box of a brush entity's model.
    MapBox area;
    bool brush = false;
    // False for a brush entity whose model the map lacks, or an origin that is no number.
    bool placed = true;
    // How far around a point the game lets players buy, plant or rescue; 0 where it doesn't.
    float reach = 0;
    // A zone the game makes around a spawn point because the map has none of its kind.
    bool aroundSpawn = false;
};

// The game's reach around the points it stands in with.
inline constexpr float kBuyReachAroundSpawns = 200;
inline constexpr float kPointZoneReach = 256;

struct MapFacts {
    std::uint64_t fileSize = 0;
    std::int32_t version = 0;
    // The world model's box, as the compiler wrote it; nothing when the map has no sound one.
    std::optional<MapBox> playableSpace;
    std::size_t terroristSpawns = 0;
    std::size_t counterTerroristSpawns = 0;
    std::vector<MapMark> marks; // in the entities' order, the zones around spawns last
    // No func_buyzone: each team buys within kBuyReachAroundSpawns of its own spawn points.
    bool buyAroundSpawns = false;
    // Hostages and no rescue zone or point of either kind: they are rescued within
    // kPointZoneReach of the counter-terrorists' spawn points.
    bool rescueAroundSpawns = false;

    // The players the spawn points take: each team no more than it has spawns.
    std::size_t playerSlots() const { return terroristSpawns + counterTerroristSpawns; }
    // The marks of a kind that stand for entities of the map.
    std::size_t count(MarkKind kind) const;
    // In the order of the enumeration.
    std::vector<Objective> objectives() const;
};

MapFacts mapFacts(const MapGeometry& geometry);

} // namespace rotaplan
