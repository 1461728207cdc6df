#pragma once

#include "core/maps/EntityText.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace rotaplan {

// What Counter-Strike's game library does with the entities of a map: the classes it knows (the
// engine frees an entity of any other class before it spawns), the keys through which each loads
// a model or sprite, and the models it precaches for every map.

// How a class loads the model or sprite a key names.
enum class ModelUse {
    Precached,        // always, when the entity spawns: without one the server stops ("Bad string")
    PrecachedIfGiven, // when the key is there at all; an empty value still stops it
    PrecachedIfNamed, // when the value is not empty; without one the entity goes
    Set,              // set without a precache (a brush entity): "*N", or a model precached before
};

struct ModelKey {
    // The key; a second one that sets the same field, of which the last in the entity counts.
    std::string_view key;
    std::string_view alias;
    ModelUse use;
};

// A class the game knows: the keys through which it loads a model or sprite (none for most),
// and the models and sprites it precaches whatever its keys say, beyond the game's own.
struct GameClass {
    std::string_view name;
    std::vector<ModelKey> keys;
    std::vector<std::string_view> models;
};

// The class of that name; nothing for a class the game doesn't know.
const GameClass* gameClass(std::string_view className);

// The models and sprites the game precaches for every map (the world's Precache: weapons,
// players, items, effects), each once, as a server in English runs it.
std::span<const std::string_view> gameModels();

// The spawnflag that keeps an entity out of a multiplayer game: the engine frees it unspawned.
inline constexpr unsigned kNotInDeathmatch = 2048;
bool freedInMultiplayer(const Entity& entity);

} // namespace rotaplan
