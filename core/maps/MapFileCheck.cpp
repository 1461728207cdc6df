#include "core/maps/MapFileCheck.h"

#include "core/folders/GameFolder.h"
#include "core/maps/EntityText.h"
#include "core/maps/MapFile.h"
#include "core/rotation/CycleFile.h"
#include "core/rotation/MapIndex.h"
#include "core/rotation/RotationReading.h"
#include "core/text/ShownText.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <exception>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace rotaplan {

namespace {

constexpr std::size_t kModelSlots = 512;
constexpr std::size_t kMapNameLimit = 32;
// More than any list of downloads or detail textures holds; a larger file is read this far.
constexpr std::size_t kListFileLimit = 1024 * 1024;
constexpr std::string_view kBlanks = " \t";

// What a missing file costs.
enum class Stake {
    Server,   // the server stops at the map change
    Download, // listed in the map's .res: the players' download of the map fails
    Players,  // players may miss it, or already have it
};

// A file a map needs, searched for in each of the server's folders.
struct Need {
    std::string path; // inside a game folder: models/x.mdl
    std::string what; // as a message names it
    Stake stake = Stake::Server;
    std::string consequence;
    // Where it is named: the map file, or a line of a file beside it.
    std::string file;
    std::size_t line = 0;
};

struct MapToRead {
    std::string name;
    std::string path; // cstrike/maps/x.bsp
    std::vector<std::size_t> lines;
    std::vector<Finding> findings;
    std::vector<Need> needs;
};

// The folders the server searches, in its order, for a game folder of this name.
std::vector<std::string> searchedFolders(const std::string& game) {
    return {game + "_addon", game + "_hd", game, game + "_downloads", "valve_hd", "valve"};
}

// Every file asked for, in each folder the server searches, found with one call to the folder
// for each batch.
class Lookups {
public:
    Lookups(GameFolder& folder, const std::string& game)
        : folder_(folder), searched_(searchedFolders(game)) {}

    void want(const std::string& path) {
        if (!isFolderRelativePath(path))
            return;
        const auto [at, added] = known_.try_emplace(path);
        if (!added)
            return;
        at->second.resize(searched_.size());
        for (const std::string& folder : searched_) {
            pending_.push_back(folder + '/' + path);
            pendingFiles_.push_back(&at->second);
        }
    }

    void run() {
        if (pending_.empty())
            return;
        const std::vector<FoundFile> found = folder_.findFiles(pending_);
        for (std::size_t i = 0; i < pending_.size(); ++i)
            (*pendingFiles_[i])[i % searched_.size()] = found[i];
        pending_.clear();
        pendingFiles_.clear();
    }

    // The file as the server finds it: the first with the letter case asked for in the search
    // order, or else the first in other letter case; nothing when there is neither.
    const FoundFile* find(const std::string& path) const {
        const auto at = known_.find(path);
        if (at == known_.end())
            return nullptr;
        const FoundFile* otherCase = nullptr;
        for (const FoundFile& file : at->second) {
            if (!file.regularFile)
                continue;
            if (file.match == NameMatch::Exact)
                return &file;
            if (otherCase == nullptr)
                otherCase = &file;
        }
        return otherCase;
    }

private:
    GameFolder& folder_;
    std::vector<std::string> searched_;
    // Each path's file in each searched folder, in their order.
    std::unordered_map<std::string, std::vector<FoundFile>> known_;
    std::vector<std::string> pending_;
    std::vector<std::vector<FoundFile>*> pendingFiles_;
};

// The engine opens a WAD by its base name, whatever folder the map's compiler found it in.
std::string baseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

// Whether a key may name a file: most keys of a map (origin, angles, targetname) are told apart
// by their length alone.
bool mayNameFile(std::string_view key) {
    constexpr unsigned kLengths =
        1u << 5 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12;
    return key.size() <= 12 && (kLengths >> key.size() & 1u) != 0;
}

bool isModelKey(std::string_view key, std::string_view className) {
    if (key == "gibmodel" || key == "shootmodel" || key == "EndSprite" || key == "spritesmoke" ||
        key == "spriteflash")
        return true;
    return key == "texture" && (className == "env_beam" || className == "env_laser");
}

bool isSoundKey(std::string_view key, std::string_view value, std::string_view className) {
    if (key == "noise" || key == "messagesound")
        return true;
    // A sentence, not a file.
    return key == "message" && className == "ambient_generic" && !value.starts_with('!');
}

// The needs of one map, each path once whatever its letter case.
class NeedList {
public:
    NeedList(MapToRead& map, std::string file) : map_(map), file_(std::move(file)) {}

    // Adds the file `prefix` + `name` unless the map needs it already: gives whether it is new.
    // `describe` gives what the messages call it and what its absence costs, for a new one only:
    // a map names the same few files many times.
    template <typename Describe>
    bool add(std::string_view prefix, std::string_view name, Stake stake, Describe&& describe,
             std::size_t line = 0, const std::string* file = nullptr) {
        if (name.empty())
            return false;
        folded_.assign(prefix).append(name);
        for (char& c : folded_)
            c = c == '\\' ? '/' : fs::lowerAscii(c);
        if (!seen_.insert(folded_).second)
            return false;
        Need& need = map_.needs.emplace_back();
        need.path.assign(prefix).append(name);
        std::replace(need.path.begin(), need.path.end(), '\\', '/');
        need.stake = stake;
        describe(need);
        need.file = file != nullptr ? *file : file_;
        need.line = line;
        return true;
    }

private:
    MapToRead& map_;
    std::string file_;
    std::string folded_;
    std::unordered_set<std::string> seen_; // lowered
};

constexpr const char* kPlayersMissIt = ": players can't download it";

// The models and sprites, sounds, WADs and sky the entities name; gives how many distinct
// models and sprites they name.
std::size_t addEntityNeeds(const ParsedEntities& parsed, bool texturesFromWads, NeedList& needs) {
    std::size_t models = 0;
    for (const Entity& entity : parsed.entities) {
        const std::string_view className = entity.value("classname");
        for (const auto& [key, value] : entity.keys) {
            if (!mayNameFile(key))
                continue;
            auto from = [&, key = key] {
                return " (" + (className.empty() ? "an entity" : shownText(className)) + "'s " +
                       std::string(key) + ")";
            };
            if ((key == "model" && !value.starts_with('*')) || isModelKey(key, className)) {
                const bool sprite =
                    value.size() >= 4 &&
                    fs::equalIgnoringAsciiCase(value.substr(value.size() - 4), ".spr");
                if (needs.add("", value, Stake::Server, [&, value = value](Need& need) {
                        const std::string path = shownText(value);
                        need.what = (sprite ? "sprite " : "model ") + path + from();
                        need.consequence =
                            ": the server stops (\"Mod_LoadModel: " + path + " not found\")";
                    }))
                    ++models;
            } else if (isSoundKey(key, value, className)) {
                needs.add("sound/", value, Stake::Players, [&, value = value](Need& need) {
                    need.what = "sound sound/" + shownText(value) + from();
                    need.consequence = kPlayersMissIt;
                });
            }
        }
    }
    const Entity* world = parsed.entities.empty() ? nullptr : &parsed.entities.front();
    if (world == nullptr)
        return models;
    for (std::string_view wads = texturesFromWads ? world->value("wad") : ""; !wads.empty();) {
        const std::size_t end = wads.find(';');
        const std::string wad = baseName(trimmed(wads.substr(0, end)));
        wads = end == std::string_view::npos ? std::string_view() : wads.substr(end + 1);
        const std::string lowered = fs::lowerAscii(wad);
        // Decals, which the engine loads from its own WADs.
        if (lowered == "pldecal.wad" || lowered == "tempdecal.wad")
            continue;
        needs.add("", wad, Stake::Server, [&](Need& need) {
            need.what = "WAD " + quotedText(wad) + " (worldspawn's wad, for the textures it holds)";
            need.consequence = ": the server stops (\"couldn't open " + shownText(wad) + "\")";
        });
    }
    if (const std::string_view sky = world->value("skyname"); !sky.empty()) {
        for (const char* side : {"bk", "dn", "ft", "lf", "rt", "up"}) {
            const std::string name = std::string(sky) + side + ".tga";
            needs.add("gfx/env/", name, Stake::Players, [&](Need& need) {
                need.what = "sky image gfx/env/" + shownText(name) + " (worldspawn's skyname)";
                need.consequence = kPlayersMissIt;
            });
        }
    }
    return models;
}

void addSlotFinding(MapToRead& map, const std::string& file, std::uint64_t models,
                    std::size_t named) {
    // Slot 0 stays empty; the world and each brush model take one, and each model named.
    const std::uint64_t slots = 1 + models + named;
    if (slots * 10 <= kModelSlots * 9)
        return;
    const bool over = slots > kModelSlots;
    map.findings.push_back({0, over ? Severity::Error : Severity::Note,
                            "takes " + std::to_string(slots) + " of the server's " +
                                std::to_string(kModelSlots) +
                                " model slots before the game's own (" + std::to_string(models) +
                                " for the world and its brush models, " + std::to_string(named) +
                                " for the models and sprites its entities name, 1 kept empty)" +
                                (over ? ": the server stops" : ": close to the limit"),
                            file});
}

void readMap(GameFolder& folder, MapToRead& map, Lookups& lookups) {
    const std::string file = folder.fileName(map.path);
    auto error = [&](std::string message) {
        map.findings.push_back({0, Severity::Error, std::move(message), file});
    };
    if (map.name.size() > kMapNameLimit)
        error("the name has " + std::to_string(map.name.size()) +
              " characters: changelevel looks for maps/" +
              shownText(std::string_view(map.name).substr(0, kMapNameLimit)) +
              ".bsp, so the server never reaches this map");
    MapFileContents contents;
    try {
        contents = readMapFile(*folder.openFile(map.path));
    } catch (const std::exception& failure) {
        error(std::string("the server can't read it: ") + failure.what());
        return;
    }
    for (std::string& message : contents.errors)
        error(std::move(message));
    const ParsedEntities parsed = parseEntities(contents.entities);
    if (!parsed.error.empty())
        error("its entity text can't be parsed: the server stops (\"" + parsed.error + "\")");
    NeedList needs(map, file);
    const bool fromWads = std::any_of(contents.textures.begin(), contents.textures.end(),
                                      [](const MapTexture& texture) { return texture.fromWad; });
    addSlotFinding(map, file, contents.models, addEntityNeeds(parsed, fromWads, needs));
    for (const Need& need : map.needs)
        lookups.want(need.path);
    for (const char* suffix : {".res", "_detail.txt"})
        lookups.want("maps/" + map.name + suffix);
    lookups.want("overviews/" + map.name + ".txt");
}

bool isRefusedDownload(std::string_view entry) {
    const std::size_t dot = entry.find_last_of("./");
    if (dot == std::string_view::npos || entry[dot] != '.')
        return false;
    const std::string extension = fs::lowerAscii(entry.substr(dot));
    for (const char* refused : {".cfg", ".lst", ".exe", ".vbs", ".com", ".bat", ".dll"}) {
        if (extension == refused)
            return true;
    }
    return false;
}

// Each line of a list file as its handler takes it, numbered from 1, with `//` comments gone.
template <typename Visit> void forEachListLine(std::string_view text, Visit&& visit) {
    std::size_t number = 0;
    forEachLine(text, [&](std::string_view line, std::string_view) {
        ++number;
        line = trimmed(line.substr(0, line.find("//")));
        if (!line.empty())
            visit(number, line);
    });
}

void addResourceNeeds(const std::string& text, const std::string& file, MapToRead& map,
                      NeedList& needs) {
    forEachListLine(text, [&](std::size_t line, std::string_view entry) {
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
            entry = entry.substr(1, entry.size() - 2);
        const std::string shown = quotedText(entry);
        if (entry.find("..") != std::string_view::npos ||
            entry.find_first_of(":\\") != std::string_view::npos) {
            map.findings.push_back({line, Severity::Warning,
                                    shown + ": the server refuses to send a path with '..', ':' "
                                            "or '\\', so players' downloads of the map fail",
                                    file});
        } else if (isRefusedDownload(entry)) {
            map.findings.push_back({line, Severity::Warning,
                                    shown + ": the server refuses to send " +
                                        fs::lowerAscii(entry.substr(entry.rfind('.'))) + " files",
                                    file});
        } else {
            needs.add(
                "", entry, Stake::Download,
                [&](Need& need) {
                    need.what = "download " + shown;
                    need.consequence = ": players' downloads of the map fail";
                },
                line, &file);
        }
    });
}

void addDetailNeeds(const std::string& text, const std::string& file, NeedList& needs) {
    // Each line: a texture of the map, its detail texture, and two scales.
    forEachListLine(text, [&](std::size_t line, std::string_view entry) {
        const std::size_t gap = entry.find_first_of(kBlanks);
        if (gap == std::string_view::npos)
            return;
        const std::string_view rest = trimmed(entry.substr(gap));
        const std::string name = std::string(rest.substr(0, rest.find_first_of(kBlanks))) + ".tga";
        needs.add(
            "gfx/", name, Stake::Players,
            [&](Need& need) {
                need.what = "detail texture gfx/" + shownText(name);
                need.consequence = kPlayersMissIt;
            },
            line, &file);
    });
}

// The files beside the map, once the first lookups tell which exist.
void readMapLists(GameFolder& folder, MapToRead& map, Lookups& lookups) {
    NeedList needs(map, folder.fileName(map.path));
    const std::size_t first = map.needs.size();
    auto read = [&](const FoundFile& found, auto&& add) {
        const std::string file = folder.fileName(found.path);
        try {
            add(readFileStart(folder, found.path, kListFileLimit), file);
        } catch (const std::exception& failure) {
            map.findings.push_back({0, Severity::Warning,
                                    std::string("the server can't read it: ") + failure.what(),
                                    file});
        }
    };
    if (const FoundFile* res = lookups.find("maps/" + map.name + ".res"))
        read(*res, [&](const std::string& text, const std::string& file) {
            addResourceNeeds(text, file, map, needs);
        });
    if (const FoundFile* detail = lookups.find("maps/" + map.name + "_detail.txt"))
        read(*detail, [&](const std::string& text, const std::string& file) {
            addDetailNeeds(text, file, needs);
        });
    if (const FoundFile* overview = lookups.find("overviews/" + map.name + ".txt")) {
        const std::string file = folder.fileName(overview->path);
        const std::string image = map.name + ".bmp";
        needs.add(
            "overviews/", image, Stake::Players,
            [&](Need& need) {
                need.what = "overview image overviews/" + shownText(image);
                need.consequence = ": players see no overview of the map";
            },
            0, &file);
    }
    for (std::size_t i = first; i < map.needs.size(); ++i)
        lookups.want(map.needs[i].path);
}

Finding needFinding(GameFolder& folder, const Need& need, const FoundFile* found) {
    if (found == nullptr) {
        const Severity severity = need.stake == Stake::Server     ? Severity::Error
                                  : need.stake == Stake::Download ? Severity::Warning
                                                                  : Severity::Note;
        return {need.line, severity,
                need.what + " is in none of the folders the server searches" + need.consequence,
                need.file};
    }
    const std::string there = need.what + " is there only in other letter case, as " +
                              folder.fileName(found->path) + ": ";
    if (need.stake == Stake::Players)
        return {need.line, Severity::Note,
                there + "web servers that serve downloads tell letter case, so players can't "
                        "download it",
                need.file};
    return {need.line, Severity::Warning,
            there + (need.stake == Stake::Server
                         ? "the server stops where its file system tells letter case, and web "
                           "servers that serve downloads always do"
                         : "players' downloads of the map fail where letter case counts"),
            need.file};
}

std::string rotationNote(const MapToRead& map) {
    std::string message = quotedText(map.name) + " is in the rotation here";
    if (map.lines.size() > 1) {
        message += " (and on line";
        message += map.lines.size() > 2 ? "s " : " ";
        for (std::size_t i = 1; i < map.lines.size(); ++i)
            message += (i > 1 ? ", " : "") + std::to_string(map.lines[i]);
        message += ')';
    }
    return message;
}

std::vector<MapToRead> mapsToRead(const CheckSubject& subject, const std::string& game, bool all) {
    std::vector<MapToRead> maps;
    std::unordered_map<std::string_view, std::size_t> byName;
    auto add = [&](std::string_view name) -> MapToRead& {
        const auto [at, added] = byName.try_emplace(name, maps.size());
        if (added) {
            const std::string_view otherCase = subject.index.otherCaseFile(name);
            const std::string file =
                otherCase.empty() ? std::string(name) + ".bsp" : std::string(otherCase);
            maps.push_back({std::string(name), game + "/maps/" + file, {}, {}, {}});
        }
        return maps[at->second];
    };
    readRotation(subject.cycleText, [&](const RotationEntry& entry) {
        const std::string_view map = subject.index.mapLoaded(mapNameRead(entry.map.text));
        if (!map.empty())
            add(map).lines.push_back(entry.map.line);
    });
    if (all) {
        std::vector<std::string_view> others(subject.maps.names.begin(), subject.maps.names.end());
        std::sort(others.begin(), others.end());
        for (std::string_view name : others)
            add(name);
    }
    return maps;
}

class MapFilesPass : public CheckPass {
public:
    explicit MapFilesPass(bool all) : all_(all) {}

    void run(CheckSubject& subject, RotationReport& report) const override {
        if (subject.folder == nullptr)
            return;
        GameFolder& folder = *subject.folder;
        const std::string game = gameFolderName(folder);
        std::vector<MapToRead> maps = mapsToRead(subject, game, all_);
        Lookups lookups(folder, game);
        for (MapToRead& map : maps)
            readMap(folder, map, lookups);
        lookups.run();
        for (MapToRead& map : maps)
            readMapLists(folder, map, lookups);
        lookups.run();
        for (MapToRead& map : maps) {
            for (const Need& need : map.needs) {
                const FoundFile* found = lookups.find(need.path);
                if (found == nullptr || found->match != NameMatch::Exact)
                    map.findings.push_back(needFinding(folder, need, found));
            }
            if (map.findings.empty())
                continue;
            // The map file's own first, then each file beside it in line order.
            const std::string file = folder.fileName(map.path);
            std::stable_sort(map.findings.begin(), map.findings.end(),
                             [&](const Finding& a, const Finding& b) {
                                 return std::tuple(a.file != file, a.file, a.line) <
                                        std::tuple(b.file != file, b.file, b.line);
                             });
            report.findings.insert(report.findings.end(),
                                   std::make_move_iterator(map.findings.begin()),
                                   std::make_move_iterator(map.findings.end()));
            if (!map.lines.empty())
                report.findings.push_back(
                    {map.lines.front(), Severity::Note, rotationNote(map), subject.cycleFile});
        }
    }

private:
    bool all_;
};

} // namespace

const CheckPass& mapFilesPass() {
    static const MapFilesPass pass(false);
    return pass;
}

const CheckPass& allMapFilesPass() {
    static const MapFilesPass pass(true);
    return pass;
}

} // namespace rotaplan
