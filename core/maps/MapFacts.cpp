#include "core/maps/MapFacts.h"

#include "core/maps/GameClasses.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace rotaplan {

namespace {

// A class the facts mark: the kind of mark, and whether it is placed by its brush model's box
// rather than its origin.
struct EntityClass {
    std::string_view className;
    MarkKind kind;
    bool brush;
};

constexpr EntityClass kMarkedClasses[] = {
    {"info_player_deathmatch", MarkKind::TerroristSpawn, false},
    {"info_player_start", MarkKind::CounterTerroristSpawn, false},
    {"func_bomb_target", MarkKind::BombTarget, true},
    {"info_bomb_target", MarkKind::BombTarget, false},
    {"hostage_entity", MarkKind::Hostage, false},
    // The game spawns Half-Life's scientists as hostages.
    {"monster_scientist", MarkKind::Hostage, false},
    {"func_hostage_rescue", MarkKind::HostageRescue, true},
    {"info_hostage_rescue", MarkKind::HostageRescue, false},
    {"info_vip_start", MarkKind::VipStart, false},
    {"func_vip_safetyzone", MarkKind::VipSafetyZone, true},
    {"func_escapezone", MarkKind::EscapeZone, true},
    {"func_buyzone", MarkKind::BuyZone, true},
};

// A linear search of the table; nothing for a class not in it.
const EntityClass* markedClass(std::string_view className) {
    for (const EntityClass& marked : kMarkedClasses) {
        if (marked.className == className)
            return &marked;
    }
    return nullptr;
}

bool isFinite(const MapVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A number as atof and atoi read one: blanks and a sign before it, whatever follows ignored, 0
// for none.
template <typename Number> Number leadingNumber(std::string_view text) {
    // min turns npos, for a text all blanks, into its size, leaving an empty text that reads as 0.
    const std::size_t start = std::min(text.find_first_not_of(" \t\r\n"), text.size());
    text.remove_prefix(start);
    // from_chars takes a '-' but not a '+', so the plus is dropped here; where it reads nothing
    // the value stays 0, and "  12abc" gives 12.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    Number value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "x y z" as the game reads a position: a number before each single space, 0 for those missing.
MapVector position(std::string_view text) {
    // Each axis starts 0, so "10 20" gives (10, 20, 0); a number after two spaces is read twice,
    // so "1  2 3" gives (1, 2, 2).
    float axes[3] = {0, 0, 0};
    for (float& axis : axes) {
        axis = leadingNumber<float>(text);
        const std::size_t space = text.find(' ');
        if (space == std::string_view::npos)
            break;
        text.remove_prefix(space + 1);
    }
    return {axes[0], axes[1], axes[2]};
}

MapVector plus(const MapVector& a, const MapVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Where a brush entity lies: its model's box, moved by its origin.
bool placeBrush(const Entity& entity, const MapGeometry& geometry, MapMark& mark) {
    const std::string_view model = entity.value("model");
    // Only an inline model "*N" has a box: the number must fill the rest of the value and name a
    // model the map has, so "*3" fails with three models, indices 0 to 2.
    if (!model.starts_with('*'))
        return false;
    std::size_t number = 0;
    const auto [end, error] =
        std::from_chars(model.data() + 1, model.data() + model.size(), number);
    // The world is model 0, never an entity's.
    if (error != std::errc() || end != model.data() + model.size() || number == 0 ||
        number >= geometry.models.size())
        return false;
    // A missing origin reads as 0 0 0, leaving the box where the model lies.
    const MapVector origin = position(entity.value("origin"));
    const MapBox& bounds = geometry.models[number].bounds;
    mark.area = {plus(bounds.mins, origin), plus(bounds.maxs, origin)};
    // A box of infinities or NaN counts as not placed.
    return isFinite(mark.area.mins) && isFinite(mark.area.maxs);
}

MapTeam buyZoneTeam(std::string_view team) {
    // Any other number is taken as both teams.
    const int number = leadingNumber<int>(team);
    return number == 1   ? MapTeam::Terrorists
           : number == 2 ? MapTeam::CounterTerrorists
                         : MapTeam::Any;
}

void addAroundSpawns(MapFacts& facts, MarkKind zone, MarkKind spawnKind, float reach) {
    // The size is taken first so that the zones added here are not scanned as spawns.
    const std::size_t entities = facts.marks.size();
    for (std::size_t i = 0; i < entities; ++i) {
        const MapMark& spawn = facts.marks[i];
        if (spawn.kind != spawnKind)
            continue;
        // Copied before push_back, which may move the vector's marks and leave the reference to
        // the spawn dangling.
        MapMark mark = spawn;
        mark.kind = zone;
        mark.reach = reach;
        mark.aroundSpawn = true;
        facts.marks.push_back(std::move(mark));
    }
}

} // namespace

std::size_t MapFacts::count(MarkKind kind) const {
    // Zones made around spawns are left out, so they never count as the map's own.
    return static_cast<std::size_t>(
        std::count_if(marks.begin(), marks.end(),
                      [&](const MapMark& mark) { return mark.kind == kind && !mark.aroundSpawn; }));
}

std::vector<Objective> MapFacts::objectives() const {
    std::vector<Objective> found;
    if (count(MarkKind::BombTarget) > 0)
        found.push_back(Objective::BombTargets);
    if (count(MarkKind::Hostage) > 0)
        found.push_back(Objective::Hostages);
    // Either VIP entity makes the map a VIP one.
    if (count(MarkKind::VipStart) + count(MarkKind::VipSafetyZone) > 0)
        found.push_back(Objective::Vip);
    if (count(MarkKind::EscapeZone) > 0)
        found.push_back(Objective::Escape);
    return found;
}

MapFacts mapFacts(const MapGeometry& geometry) {
    MapFacts facts;
    facts.fileSize = geometry.fileSize;
    facts.version = geometry.version;
    if (!geometry.models.empty()) {
        // Model 0 is the world; its box is kept only when every coordinate is finite.
        const MapBox& world = geometry.models.front().bounds;
        if (isFinite(world.mins) && isFinite(world.maxs))
            facts.playableSpace = world;
    }
    // Those read before an error in the text; the game never sees those it frees.
    EntityReader entities(geometry.entities);
    // The reader stops at the end of the text or where the engine stops; its error is not used
    // here, and the marks read before it stay.
    for (Entity entity; entities.next(entity);) {
        const std::string_view className = entity.className;
        const EntityClass* marked = markedClass(className);
        // An entity of a class not marked, or one the engine frees in a multiplayer game, leaves
        // no mark.
        if (marked == nullptr || freedInMultiplayer(entity))
            continue;
        MapMark& mark = facts.marks.emplace_back();
        mark.kind = marked->kind;
        mark.className = className;
        mark.brush = marked->brush;
        if (marked->brush) {
            // A brush entity whose model is no "*N" the map has stays unplaced, with whatever box
            // it was given.
            mark.placed = placeBrush(entity, geometry, mark);
        } else {
            const MapVector origin = position(entity.value("origin"));
            mark.area = {origin, origin};
            mark.placed = isFinite(origin);
        }
        if (mark.kind == MarkKind::TerroristSpawn)
            mark.team = MapTeam::Terrorists;
        else if (mark.kind == MarkKind::CounterTerroristSpawn)
            mark.team = MapTeam::CounterTerrorists;
        else if (mark.kind == MarkKind::BuyZone)
            mark.team = buyZoneTeam(entity.value("team"));
    }
    // Counted here; count would leave out the zones made around spawns below anyway.
    facts.terroristSpawns = facts.count(MarkKind::TerroristSpawn);
    facts.counterTerroristSpawns = facts.count(MarkKind::CounterTerroristSpawn);

    // A zone of a brush entity makes the game ignore the points of its kind.
    auto hasBrush = [&](MarkKind kind) {
        return std::any_of(facts.marks.begin(), facts.marks.end(),
                           [&](const MapMark& mark) { return mark.kind == kind && mark.brush; });
    };
    // Brush marks count here whether placed or not.
    const bool bombZones = hasBrush(MarkKind::BombTarget);
    const bool rescueZones = hasBrush(MarkKind::HostageRescue);
    for (MapMark& mark : facts.marks) {
        if (!mark.brush && ((mark.kind == MarkKind::BombTarget && !bombZones) ||
                            (mark.kind == MarkKind::HostageRescue && !rescueZones)))
            mark.reach = kPointZoneReach;
    }
    // Every buy zone mark comes from a func_buyzone, so none means the game makes zones around
    // both teams' spawns.
    facts.buyAroundSpawns = facts.count(MarkKind::BuyZone) == 0;
    if (facts.buyAroundSpawns) {
        addAroundSpawns(facts, MarkKind::BuyZone, MarkKind::TerroristSpawn, kBuyReachAroundSpawns);
        addAroundSpawns(facts, MarkKind::BuyZone, MarkKind::CounterTerroristSpawn,
                        kBuyReachAroundSpawns);
    }
    // A rescue point of either kind counts as a rescue zone, so only hostages with neither get
    // zones around the counter-terrorists' spawns.
    facts.rescueAroundSpawns =
        facts.count(MarkKind::Hostage) > 0 && facts.count(MarkKind::HostageRescue) == 0;
    if (facts.rescueAroundSpawns)
        addAroundSpawns(facts, MarkKind::HostageRescue, MarkKind::CounterTerroristSpawn,
                        kPointZoneReach);
    return facts;
}

} // namespace rotaplan
