/*
 * Works out, from a map file's contents alone, what the server loads as the map spawns (models,
 * sounds, sky and WAD entries) and lists each point where it would stop. readMapNeeds builds a
 * NeedsReader, whose constructor does all the work. It walks the entity text once, in order; for
 * each entity of a known game class it sets or loads the model keys, adds the class's own models
 * and lists the sound keys. Because of that order, a model set by one entity must be loaded by an
 * earlier one. Lowered-name sets keep each model and sound once, one shared cap stops the lists at
 * kNeedsLimit files, and faults past kFaultLimit are only counted.
 */
#include "core/maps/MapNeeds.h"

#include "core/maps/EntityText.h"
#include "core/maps/GameClasses.h"
#include "core/text/ShownText.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace rotaplan {

namespace {

// TEX_InitFromWad copies the key into 1,024 bytes.
constexpr std::size_t kWadKeyLimit = 1022;
// Past this many, the faults of one map's entities are only counted.
constexpr std::size_t kFaultLimit = 64;

// COM_FileBase on a path whose separators are '/': the last part, less its extension.
std::string fileBase(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the last part is searched for a dot, so a dot in a folder name is never taken for an
    // extension; a name without a dot comes back whole.
    const std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos)
        base = base.substr(0, dot);
    return std::string(base);
}

// Whether "*N" names a brush model the map has: the engine's names for them are *1, *2... exactly.
bool isBrushModel(std::string_view name, std::uint64_t brushModels) {
    // Both callers pass only names that start with '*', so the substring is never taken from an
    // empty name.
    const std::string_view digits = name.substr(1);
    // A leading zero, a sign or any other character rejects the name, as does a length over nine
    // digits, so from_chars always reads the whole of a number that fits.
    if (digits.empty() || digits.front() == '0' || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    std::uint64_t index = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // brushModels counts the world too, so with 3 of them *1 and *2 pass and *3 does not.
    return index < brushModels;
}

// The gibs a func_breakable of this material precaches (CBreakable::Precache).
std::string_view materialGibs(long material) {
    // A material without a case here gets the wood gibs; 9 gives an empty name, which addGameModel
    // ignores, so it adds nothing.
    switch (material) {
    case 0:
    case 7:
        return "models/glassgibs.mdl";
    case 2:
        return "models/metalplategibs.mdl";
    case 3:
        return "models/fleshgibs.mdl";
    case 4:
        return "models/cindergibs.mdl";
    case 5:
        return "models/ceilinggibs.mdl";
    case 6:
        return "models/computergibs.mdl";
    case 8:
        return "models/rockgibs.mdl";
    case 9:
        return {};
    default:
        return "models/woodgibs.mdl";
    }
}

// Keys whose value names a sound file: noise and messagesound of any class, and message of an
// ambient_generic.
bool isSoundKey(std::string_view key, std::string_view value, std::string_view className) {
    if (key == "noise" || key == "messagesound")
        return true;
    // A sentence, not a file.
    return key == "message" && className == "ambient_generic" && !value.starts_with('!');
}

// Holds the reading as it grows: the needs and faults, the lowered names loaded so far, and a
// buffer with the last lowered name, which isPrecached leaves there for load and addGameModel to
// insert.
class NeedsReader {
public:
    explicit NeedsReader(const MapFileContents& contents) {
        MapNeeds& needs = reading_.needs;
        needs.brushModels = contents.models;
        needs.texturesFromWads =
            std::any_of(contents.textures.begin(), contents.textures.end(),
                        [](const MapTexture& texture) { return texture.fromWad; });
        // The count starts at the game's own precaches and grows as classes add models beyond
        // them.
        needs.gameModels = gameSet().size();
        // Entities are read before the wad key, so their faults come before the world's wad fault
        // in errors.
        readEntities(contents.entities);
        // A wad key has its entries listed whatever the textures are; without one, the map faults
        // only when some texture lacks pixels of its own.
        if (const std::optional<std::string_view> wad = worldWads(contents.entities)) {
            needs.wadKey = true;
            needs.wads = wadFiles(*wad);
        } else if (needs.texturesFromWads) {
            fault("the world has no wad key, yet its textures come from WADs: the first map "
                  "after the server starts crashes it, and a later one takes the WADs of the map "
                  "before");
        }
        // The count of dropped faults goes last, as one line after every fault kept.
        if (dropped_ > 0)
            reading_.errors.push_back("and " + std::to_string(dropped_) +
                                      " more faults of its entities like these");
    }

    // Moves the reading out, so a second call gets an emptied one.
    MapReading take() { return std::move(reading_); }

private:
    // The first entity is read as the world whatever its class, and only it can give the sky.
    void readEntities(std::string_view text) {
        EntityReader reader(text);
        Entity entity;
        bool first = true;
        while (reader.next(entity)) {
            if (first && entity.className != "worldspawn")
                fault("the first entity is '" + shownText(entity.className) +
                      "', not the world: the engine makes it the world, and the game never sets "
                      "up the world or its rules");
            if (first && entity.className == "worldspawn") {
                if (const EntityKey* sky = entity.last("skyname"))
                    reading_.needs.sky = std::string(sky->value);
            }
            // An entity of a class the game doesn't know adds nothing, not even its sounds; nor
            // does one for which freedInMultiplayer is true.
            if (const GameClass* known = gameClass(entity.className);
                known != nullptr && !freedInMultiplayer(entity)) {
                // The world is read for its keys but not counted, since entities counts only those
                // beyond it.
                if (!first)
                    ++reading_.needs.entities;
                readEntity(entity, *known);
            }
            first = false;
        }
        // When the text fails to parse, that alone is reported; otherwise, first still being true
        // means the reader gave no entity at all.
        if (!reader.error().empty())
            fault("its entity text can't be parsed: the server stops (\"" + reader.error() + "\")");
        else if (first)
            fault("it has no entities, not even the world: the game never sets up the world or "
                  "its rules");
        if (const std::string_view cut = reader.cutToken(); !cut.empty())
            fault("a key or value of " + std::to_string(kTokenLimit) + " bytes or more ('" +
                  shownText(cut.substr(0, 24)) + "...'): the engine cuts it there and reads the " +
                  "rest as the next key or value, which shifts every pair after it");
    }

    static std::string who(const Entity& entity) {
        return std::string(entity.className) + " (entity " + std::to_string(entity.number) + ")";
    }

    // Each model key of the class is matched against every pair, by name or alias, and the last
    // match wins, so a key written twice counts by its later value.
    void readEntity(const Entity& entity, const GameClass& known) {
        for (const ModelKey& modelKey : known.keys) {
            const EntityKey* given = nullptr;
            for (const EntityKey& pair : entity.keys) {
                if (pair.key == modelKey.key ||
                    (!modelKey.alias.empty() && pair.key == modelKey.alias))
                    given = &pair;
            }
            // A key that isn't given reads as empty, and messages name it by the class's own key.
            const std::string_view value = given != nullptr ? given->value : std::string_view();
            const std::string_view key = given != nullptr ? given->key : modelKey.key;
            switch (modelKey.use) {
            case ModelUse::Set:
                if (!value.empty())
                    set(entity, value);
                break;
            case ModelUse::Precached:
                // Precached keys are loaded even when missing, so an absent key faults in load as
                // empty.
                load(entity, key, value);
                break;
            case ModelUse::PrecachedIfGiven:
                if (given != nullptr)
                    load(entity, key, value);
                break;
            case ModelUse::PrecachedIfNamed:
                if (!value.empty())
                    load(entity, key, value);
                break;
            }
        }
        for (std::string_view model : known.models)
            addGameModel(model);
        // Without its own gibmodel, a func_breakable precaches gibs by material; with no material
        // key, the material is 0.
        if (entity.className == "func_breakable" && entity.last("gibmodel") == nullptr) {
            const EntityKey* material = entity.last("material");
            addGameModel(materialGibs(material != nullptr ? keyNumber(material->value) : 0));
        }
        // Each sound is listed as "sound/" plus the value, once per lowered value across all
        // entities; room() is asked before the insert, so nothing is added once the cap is met.
        for (const auto& [key, value] : entity.keys) {
            if (!value.empty() && isSoundKey(key, value, entity.className) && room() &&
                sounds_.insert(lowered(value)).second)
                reading_.needs.sounds.push_back({"sound/" + std::string(value), std::string(value),
                                                 std::string(entity.className), std::string(key),
                                                 entity.number});
        }
    }

    // SET_MODEL of a brush entity: the engine finds the name among those precached.
    void set(const Entity& entity, std::string_view value) {
        // Only names that the game or an earlier load precached are found: a model loaded by a
        // later entity, or by a later key of this class, still faults here.
        const bool found = value.starts_with('*') ? isBrushModel(value, reading_.needs.brushModels)
                                                  : isPrecached(value);
        if (found)
            return;
        std::string why =
            value.starts_with('*') ? brushModelsOfTheMap() : "which nothing loads before it";
        fault(who(entity) + "'s model " + shownText(value) + " is " + why +
              ": the server stops (\"PF_setmodel_I: no precache: " + shownText(value) + "\")");
    }

    // The count includes the world, so 1 means no brush models and 4 means *1 to *3.
    std::string brushModelsOfTheMap() const {
        const std::uint64_t count = reading_.needs.brushModels;
        return count <= 1
                   ? std::string("no brush model of the map, which has none")
                   : "no brush model of the map, which has *1 to *" + std::to_string(count - 1);
    }

    // PRECACHE_MODEL: a new name takes a slot, and the server loads the file.
    void load(const Entity& entity, std::string_view key, std::string_view value) {
        // An empty value, or one whose first byte is below a space, is a fault and takes no slot.
        if (value.empty() || static_cast<unsigned char>(value.front()) < ' ') {
            fault(who(entity) + " has no " + std::string(key) +
                  ", which its class loads: the server stops (\"PF_precache_model_I: Bad string '" +
                  shownText(value) + "'\")");
            return;
        }
        // Brush models take no new slot: brushModels counts them already.
        if (value.starts_with('*')) {
            if (!isBrushModel(value, reading_.needs.brushModels))
                fault(who(entity) + "'s " + std::string(key) + " " + shownText(value) + " is " +
                      brushModelsOfTheMap() +
                      ": the server stops (\"Mod_LoadModel: " + shownText(value) + " not found\")");
            return;
        }
        // isPrecached leaves the lowered name in lowered_, and the insert below relies on it; once
        // the cap is met, the model goes unlisted.
        if (isPrecached(value) || !room())
            return;
        precached_.insert(lowered_);
        // The listed name is cut to kModelNameLimit bytes, while the set holds the whole lowered
        // name.
        reading_.needs.models.push_back({std::string(value.substr(0, kModelNameLimit)),
                                         std::string(value), std::string(entity.className),
                                         std::string(key), entity.number});
    }

    void addGameModel(std::string_view model) {
        // A class's model counts once, and only when neither the game nor an earlier load has it.
        if (!model.empty() && !isPrecached(model) && room() && precached_.insert(lowered_).second)
            ++reading_.needs.gameModels;
    }

    // Whether one more file may be listed.
    bool room() {
        const MapNeeds& needs = reading_.needs;
        // Models, sounds and game models share one cap: with 4000 models, 90 sounds and 6 game
        // models the sum is 4096, and nothing more is listed.
        if (needs.models.size() + needs.sounds.size() + needs.gameModels < kNeedsLimit)
            return true;
        reading_.needs.complete = false;
        return false;
    }

    void fault(std::string message) {
        // Kept faults stop at kFaultLimit: with 70 faults, 64 are kept and dropped_ ends at 6.
        if (reading_.errors.size() < kFaultLimit)
            reading_.errors.push_back(std::move(message));
        else
            ++dropped_;
    }

    MapReading reading_;
    // The game's own precaches, lowered: the same for every map.
    static const std::unordered_set<std::string>& gameSet() {
        // Built once, on the first call, from gameModels(), and then shared by every reader; a
        // function-local static is initialised once even across threads.
        static const std::unordered_set<std::string> models = [] {
            std::unordered_set<std::string> lowered;
            for (std::string_view model : gameModels())
                lowered.insert(fs::lowerAscii(model));
            return lowered;
        }();
        return models;
    }

    // The name lowered, in a buffer kept from one name to the next: most are looked up only.
    const std::string& lowered(std::string_view name) {
        // Returns the buffer itself, so the result holds only until the next call.
        lowered_.assign(name);
        for (char& c : lowered_)
            c = fs::lowerAscii(c);
        return lowered_;
    }

    // Whether the game or an entity before loads the model already; leaves it lowered in
    // lowered_.
    bool isPrecached(std::string_view name) {
        // Both sets are searched with the same lowered key, so Models/A.mdl and models/a.mdl are
        // one model, while models\a.mdl stays another.
        const std::string& key = lowered(name);
        return gameSet().contains(key) || precached_.contains(key);
    }

    std::string lowered_;
    std::unordered_set<std::string> precached_; // lowered, beyond the game's own
    std::unordered_set<std::string> sounds_;    // lowered
    std::size_t dropped_ = 0;
};

} // namespace

// The reader is a temporary: take() moves its reading out before it is destroyed.
MapReading readMapNeeds(const MapFileContents& contents) { return NeedsReader(contents).take(); }

std::vector<WadEntry> wadFiles(std::string_view key) {
    // Bytes past kWadKeyLimit are dropped before the split, so an entry crossing that point is
    // read cut.
    key = key.substr(0, kWadKeyLimit);
    std::vector<WadEntry> wads;
    for (std::size_t start = 0; start < key.size();) {
        // A last entry with no trailing ';' runs to the end of the key; start then passes the size
        // and the loop ends.
        const std::size_t end = std::min(key.find(';', start), key.size());
        const std::string_view written = key.substr(start, end - start);
        start = end + 1;
        if (written.empty())
            continue;
        std::string path(written);
        // Backslashes become '/' so that fileBase finds the last part of a Windows-style path.
        std::replace(path.begin(), path.end(), '\\', '/');
        const std::string base = fileBase(path);
        // The decals, which the engine reads from its own WADs.
        if (base.find("pldecal") != std::string::npos ||
            base.find("tempdecal") != std::string::npos)
            continue;
        // An extension is added only to a name without a dot of its own.
        std::string opened = base.substr(0, 255);
        // A dot at the very start doesn't count. Example: "\wads\jungle_v1.1.wad" gives the base
        // "jungle_v1.1", which keeps its dot and is opened as it stands, while "halflife.wad"
        // gives "halflife" and then "halflife.wad".
        if (opened.find('.', 1) == std::string::npos)
            opened += ".wad";
        // written keeps the entry as the key wrote it, backslashes included, for messages.
        wads.push_back({std::string(written), std::move(opened)});
    }
    return wads;
}

} // namespace rotaplan
