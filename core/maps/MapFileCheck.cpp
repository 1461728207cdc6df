/*
 * Checks each map of a rotation, or of the whole maps folder, for the faults that stop the server
 * or fail its players: the map file's own, and each file named by its entities, worldspawn, .res,
 * detail list or overview, looked for in the server's folders and in its exact letter case.
 * checkMaps runs in stages on one shared ServerFileLookups. readMap reads each map file and queues
 * its needs and side files, a first run() finds them, readMapLists reads the side files found and
 * queues their needs, and a second run() finds those. Only then are needs compared with what was
 * found, and loaded files' headers checked.
 */
#include "core/maps/MapFileCheck.h"

#include "core/folders/GameFiles.h"
#include "core/folders/GameFolder.h"
#include "core/maps/FileHeaders.h"
#include "core/maps/MapDownloads.h"
#include "core/maps/MapFile.h"
#include "core/maps/MapNeeds.h"
#include "core/maps/MapReadAhead.h"
#include "core/maps/ServerFiles.h"
#include "core/rotation/CycleFile.h"
#include "core/rotation/MapIndex.h"
#include "core/rotation/RotationReading.h"
#include "core/text/ShownText.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace rotaplan {

namespace {

// A longer name is cut to this many characters by changelevel, as readMap's message says.
constexpr std::size_t kMapNameLimit = 32;
// More than any list of downloads or detail textures holds; a larger file is read this far.
constexpr std::size_t kListFileLimit = 1024 * 1024;

// What a missing file costs.
enum class Stake {
    Server,   // the server stops at the map change
    Download, // listed in the map's .res: the players' download of the map fails
    Players,  // players may miss it, or already have it
};

// A file a map needs, searched for in each of the server's folders.
struct Need {
    std::string path; // inside a game folder: models/x.mdl
    // Each describe callback sets the kind; this default is only a starting value.
    NeedKind kind = NeedKind::Model;
    std::string what; // as a message names it
    // Picks the severity in needFinding: Server gives an error, Download a warning, Players a
    // note.
    Stake stake = Stake::Server;
    // Appended to a missing file's message, so it starts with a colon.
    std::string consequence;
    // Where it is named: the map file, or a line of a file beside it.
    std::string file;
    // 0 for a need named by the map file itself; findings are later sorted by file, then by this
    // line.
    std::size_t line = 0;
    // How the server loads it, when it does: its first bytes are checked as the engine's.
    std::optional<LoadedAs> loadedAs = std::nullopt;
};

// One map's state through every stage: mapsToRead fills its name, path and lines, then readMap,
// readMapLists and checkMaps' last loop add needs and findings.
struct MapToRead {
    std::string name;
    std::string path; // cstrike/maps/x.bsp
    // Every rotation line that names the map, in order; empty for a map added only because all
    // maps are checked.
    std::vector<std::size_t> lines;
    std::vector<Finding> findings;
    // Appended in the order found, the map file's needs before those of its side files.
    // readMapLists relies on this order to want only its own.
    std::vector<Need> needs;
    // Kept for one map's facts: what its file needs, and where each need was found.
    bool detailed = false;
    std::optional<MapNeeds> reading = std::nullopt;
    std::vector<NeededFile> found = {};
    // Its place among the download lists, when its entities were read.
    std::optional<std::size_t> downloads = std::nullopt;
    // Its .res, when it has one: the file, and each entry the server sends, with its line.
    std::string resFile = {};
    std::vector<std::pair<std::size_t, std::string>> resEntries = {};
};

// The needs of one map, each path once whatever its letter case.
class NeedList {
public:
    // `file` is named for every need added without a file of its own: the map's file. Each
    // NeedList keeps its own seen set, so a path named both by the entities and by the .res
    // becomes a need twice, once with each stake.
    NeedList(MapToRead& map, std::string file) : map_(map), file_(std::move(file)) {}

    // Adds the file `prefix` + `name` unless the map needs it already: gives whether it is new.
    // `describe` gives what the messages call it and what its absence costs, for a new one only:
    // a map names the same few files many times.
    template <typename Describe>
    bool add(std::string_view prefix, std::string_view name, Stake stake, Describe&& describe,
             std::size_t line = 0, const std::string* file = nullptr) {
        // An empty name adds nothing and counts as not new.
        if (name.empty())
            return false;
        std::string path = serverFilePath(prefix, name);
        // Compared lowered, so models/A.mdl and models/a.mdl are one need, kept as first spelled.
        if (!seen_.insert(fs::lowerAscii(path)).second)
            return false;
        Need& need = map_.needs.emplace_back();
        need.path = std::move(path);
        need.stake = stake;
        // describe runs once path and stake are set; file and line come from this call's own
        // arguments afterwards, so describe can't change them.
        describe(need);
        need.file = file != nullptr ? *file : file_;
        need.line = line;
        return true;
    }

private:
    MapToRead& map_;
    std::string file_;
    std::unordered_set<std::string> seen_; // lowered
};

constexpr const char* kPlayersMissIt = ": players can't download it";

// The entity's class and the key that named the file, as a bracketed suffix to a need's
// description.
std::string entityKey(const NamedFile& named) {
    return " (" + shownText(named.className) + "'s " + shownText(named.key) + ")";
}

// The files the map's reading names.
void addNeeds(const MapNeeds& map, NeedList& needs) {
    // WADs are needed only when the map's textures come from them. Models, sprites, sounds and the
    // six sky images follow, each through NeedList, so a file named again is dropped.
    if (map.texturesFromWads) {
        for (const WadEntry& wad : map.wads) {
            // A name the engine opens without the .wad ending gets a message that also names the
            // form written in the map.
            const bool ownExtension = !wad.opened.ends_with(".wad");
            needs.add("", wad.opened, Stake::Server, [&](Need& need) {
                need.what = "WAD " + quotedText(wad.opened) +
                            " (worldspawn's wad, for the textures it holds" +
                            (ownExtension ? ", as the engine opens " + quotedText(wad.written) +
                                                ": it adds .wad only to a name without a dot"
                                          : std::string()) +
                            ")";
                need.consequence =
                    ": the server stops (\"couldn't open " + shownText(wad.opened) + "\")";
                need.loadedAs = LoadedAs::Wad;
                need.kind = NeedKind::Wad;
            });
        }
    }
    for (const NamedFile& model : map.models) {
        needs.add("", model.name, Stake::Server, [&](Need& need) {
            const std::string path = shownText(model.name);
            // A name ending in .spr in any letter case is a sprite; the size check keeps substr
            // from starting before the name.
            const bool sprite =
                model.name.size() >= 4 &&
                fs::equalIgnoringAsciiCase(
                    std::string_view(model.name).substr(model.name.size() - 4), ".spr");
            need.what = (sprite ? "sprite " : "model ") + path + entityKey(model);
            need.kind = sprite ? NeedKind::Sprite : NeedKind::Model;
            // A name shorter than the one written was cut to kModelNameLimit characters, and the
            // message says so.
            if (model.name.size() < model.written.size())
                need.what += ", the first " + std::to_string(kModelNameLimit) +
                             " characters the engine keeps of " + shownText(model.written) + ",";
            need.consequence = ": the server stops (\"Mod_LoadModel: " + path + " not found\")";
            need.loadedAs = LoadedAs::Model;
        });
    }
    for (const NamedFile& sound : map.sounds) {
        needs.add("", sound.name, Stake::Players, [&](Need& need) {
            need.what = "sound " + shownText(sound.name) + entityKey(sound);
            need.kind = NeedKind::Sound;
            need.consequence = kPlayersMissIt;
        });
    }
    if (!map.sky.empty()) {
        // Six images per skyname: a skyname "x" needs gfx/env/xbk.tga through gfx/env/xup.tga.
        for (const char* side : {"bk", "dn", "ft", "lf", "rt", "up"}) {
            const std::string name = map.sky + side + ".tga";
            needs.add("gfx/env/", name, Stake::Players, [&](Need& need) {
                need.what = "sky image gfx/env/" + shownText(name) + " (worldspawn's skyname)";
                need.kind = NeedKind::SkyImage;
                need.consequence = kPlayersMissIt;
            });
        }
    }
}

// Reports only above nine tenths of kModelSlots, compared in integers as slots x 10 > kModelSlots
// x 9. For a limit of 512, 460 slots stay silent (4600 <= 4608), 461 give a note and 513 an error.
void addSlotFinding(MapToRead& map, const std::string& file, const MapNeeds& needs) {
    const std::uint64_t slots = needs.modelSlots();
    if (slots * 10 <= kModelSlots * 9)
        return;
    const bool over = slots > kModelSlots;
    // When needs.complete is false, the count is given as "more than", a lower bound.
    map.findings.push_back(
        {0, over ? Severity::Error : Severity::Note,
         "takes " + std::string(needs.complete ? "" : "more than ") + std::to_string(slots) +
             " of the server's " + std::to_string(kModelSlots) + " model slots (" +
             std::to_string(needs.brushModels) + " for the world and its brush models, " +
             std::to_string(needs.gameModels) + " for the game's own, " +
             std::to_string(needs.models.size()) +
             " for the models and sprites its entities load, 1 kept empty)" +
             (over ? ": the server stops (\"PF_precache_model_I: Model '...' failed to precache "
                     "because the item count is over the 512 limit.\")"
                   : ": close to the limit"),
         file});
}

// A server has 900 + 15 x (maxplayers - 1) entities (COM_EntsForPlayerSlots), one of them the
// world's and one each player's.
void addEntitiesFinding(MapToRead& map, const std::string& file, std::size_t entities) {
    constexpr std::size_t kLargestMaxPlayers = 32;
    // Entities besides the world that fit at a given maxplayers: 898 at 1 player, 1332 at 32 (900
    // + 15 x 31 - 1 - 32).
    auto room = [](std::size_t players) { return 900 + 15 * (players - 1) - 1 - players; };
    // Up to 898 entities fit any server, so nothing is said.
    if (entities <= room(1))
        return;
    // The least maxplayers from 2 whose room holds them. Each player adds 15 and takes 1, so room
    // grows by 14: 899 entities need maxplayers 2 (room 912).
    std::size_t players = 2;
    while (players <= kLargestMaxPlayers && entities > room(players))
        ++players;
    const std::string counted = "its " + std::to_string(entities) + " entities besides the world";
    const std::string edicts =
        "a server has 900 + 15 x (maxplayers - 1), less one for the world and one for each player";
    // Past 32, even the largest server lacks room: an error, not a note.
    if (players > kLargestMaxPlayers) {
        map.findings.push_back({0, Severity::Error,
                                counted + " are more than even maxplayers 32 leaves room for (" +
                                    std::to_string(room(kLargestMaxPlayers)) + "; " + edicts +
                                    "): the server stops (\"ED_Alloc: no free edicts\")",
                                file});
        return;
    }
    map.findings.push_back({0, Severity::Note,
                            counted + " fit only where maxplayers is " + std::to_string(players) +
                                " or more (" + edicts +
                                "): with fewer the server stops (\"ED_Alloc: no free edicts\")",
                            file});
}

// `open` gives the map's file, or throws what its open threw.
void readMap(GameFolder& folder, MapToRead& map, ServerFileLookups& lookups,
             DownloadLists& downloads, std::size_t& listed,
             const std::function<FileRanges&()>& open) {
    // readMap reads one map file, turns its faults and entities into findings and needs, then
    // queues each path the next stage must learn about. `listed` counts the maps given a download
    // list, so map.downloads is that map's index into DownloadLists::take(). A map whose reading
    // throws gets one error and queues nothing.
    const std::string file = folder.fileName(map.path);
    auto error = [&](std::string message) {
        map.findings.push_back({0, Severity::Error, std::move(message), file});
    };
    // Checked before the file is read, so it is reported whatever the file holds.
    if (map.name.size() > kMapNameLimit)
        error("the name has " + std::to_string(map.name.size()) +
              " characters: changelevel looks for " +
              mapFileOf(shownText(std::string_view(map.name).substr(0, kMapNameLimit))) +
              ", so the server never reaches this map");
    // One map's failure, its memory's included, ends only its own reading.
    try {
        // Each fault readMapFile finds is an error on the map's file.
        MapFileContents contents = readMapFile(open());
        for (std::string& message : contents.errors)
            error(std::move(message));
        if (contents.entitiesRead) {
            MapReading reading = readMapNeeds(contents);
            // Frees the entity text and texture list once the needs are read, before the rest of
            // this map's work.
            contents = {};
            for (std::string& message : reading.errors)
                error(std::move(message));
            NeedList needs(map, file);
            addNeeds(reading.needs, needs);
            // Lists are counted in the order maps are read, so `listed` gives this map's position
            // among them.
            downloads.addMap(map.name, reading.needs);
            map.downloads = listed++;
            addSlotFinding(map, file, reading.needs);
            addEntitiesFinding(map, file, reading.needs.entities);
            if (map.detailed)
                map.reading = std::move(reading.needs);
        }
    } catch (const std::bad_alloc&) {
        error("too large for the memory of this check: its needs are not checked");
        return;
    } catch (const std::exception& failure) {
        error(std::string("the server can't read it: ") + failure.what());
        return;
    }
    // Queued now, answered by checkMaps' first lookups.run().
    for (const Need& need : map.needs)
        lookups.want(need.path);
    // The side files are queued whether or not they exist; readMapLists later asks lookups which
    // were found.
    for (const char* suffix : {".res", "_detail.txt"})
        lookups.want(mapsFolderFile(map.name + suffix));
    lookups.want("overviews/" + map.name + ".txt");
}

// Each .res entry either gets a warning, when downloadRefusal refuses it, or is kept in resEntries
// and added as a Download need at its line of the .res.
void addResourceNeeds(const std::string& text, const std::string& file, MapToRead& map,
                      NeedList& needs) {
    forEachResourceEntry(text, [&](std::size_t line, std::string_view entry) {
        const std::string shown = quotedText(entry);
        if (const std::string refusal = downloadRefusal(entry); !refusal.empty()) {
            map.findings.push_back({line, Severity::Warning, shown + ": " + refusal, file});
        } else {
            map.resEntries.emplace_back(line, entry);
            needs.add(
                "", entry, Stake::Download,
                [&](Need& need) {
                    need.what = "download " + shown;
                    need.kind = NeedKind::Download;
                    need.consequence = ": players' downloads of the map fail";
                },
                line, &file);
        }
    });
}

// Each detail texture the list names becomes a need that players miss, at its line of the
// _detail.txt.
void addDetailNeeds(const std::string& text, const std::string& file, NeedList& needs) {
    forEachDetailTexture(text, [&](std::size_t line, const std::string& image) {
        needs.add(
            "", image, Stake::Players,
            [&](Need& need) {
                need.what = "detail texture " + shownText(image);
                need.kind = NeedKind::DetailTexture;
                need.consequence = kPlayersMissIt;
            },
            line, &file);
    });
}

// The files beside the map, once the first lookups tell which exist.
void readMapLists(GameFolder& folder, MapToRead& map, ServerFileLookups& lookups) {
    // A fresh NeedList whose default file is the map's own.
    NeedList needs(map, folder.fileName(map.path));
    // Needs added from here on are the ones lookups hasn't been asked for yet; the loop at the end
    // wants only those.
    const std::size_t first = map.needs.size();
    // Reads at most kListFileLimit bytes of a found file and hands them to `add`. A read failure
    // becomes a warning on that file, and the map's other checks go on.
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
    if (const FoundFile* res = lookups.find(mapsFolderFile(map.name + ".res")))
        read(*res, [&](const std::string& text, const std::string& file) {
            map.resFile = file;
            addResourceNeeds(text, file, map, needs);
        });
    if (const FoundFile* detail = lookups.find(mapsFolderFile(map.name + "_detail.txt")))
        read(*detail, [&](const std::string& text, const std::string& file) {
            addDetailNeeds(text, file, needs);
        });
    // An existing overview text makes its image a need; the text itself is not read.
    if (const FoundFile* overview = lookups.find("overviews/" + map.name + ".txt")) {
        const std::string file = folder.fileName(overview->path);
        const std::string image = map.name + ".bmp";
        needs.add(
            "overviews/", image, Stake::Players,
            [&](Need& need) {
                need.what = "overview image overviews/" + shownText(image);
                need.kind = NeedKind::OverviewImage;
                need.consequence = ": players see no overview of the map";
            },
            0, &file);
    }
    // Answered by checkMaps' second lookups.run().
    for (std::size_t i = first; i < map.needs.size(); ++i)
        lookups.want(map.needs[i].path);
}

// What the map's .res lacks of the files a client needs, and what it lists that the map
// doesn't need (an entry the server lacks has its warning already).
void addResourceFindings(MapToRead& map, const MapDownloads& list,
                         const ServerFileLookups& lookups) {
    // An entry outside list.needed that the server has gets a note. One the server lacks already
    // had its warning as a missing Download need.
    std::unordered_set<std::string> listed;
    for (const auto& [line, entry] : map.resEntries) {
        std::string path = serverFilePath("", entry);
        std::string lowered = fs::lowerAscii(path);
        if (!list.needed.contains(lowered) && lookups.find(path) != nullptr)
            map.findings.push_back(
                {line, Severity::Note,
                 "download " + quotedText(entry) +
                     " is no file the map needs: its players download it for nothing",
                 map.resFile});
        // Every entry counts as listed, needed or not, for the search below.
        listed.insert(std::move(lowered));
    }
    std::vector<std::string> others;
    // Files clients need that the .res doesn't list, matched ignoring letter case. A bare name
    // ending in .wad is a worldspawn WAD and gets its own warning; the rest share one.
    for (const std::string& file : list.files) {
        if (listed.contains(fs::lowerAscii(file)))
            continue;
        if (file.find('/') == std::string::npos && fs::lowerAscii(file).ends_with(".wad"))
            map.findings.push_back({0, Severity::Warning,
                                    "lacks the WAD " + quotedText(file) +
                                        " that the map's world names: a client without it "
                                        "refuses the map (unless every client has it: a file "
                                        "of the stock install)",
                                    map.resFile});
        else
            others.push_back(quotedText(file));
    }
    if (others.empty())
        return;
    // With two such files the message reads "lacks 2 files ...: a, b", each name quoted.
    std::string message = "lacks " + std::to_string(others.size()) + " file" +
                          (others.size() > 1 ? "s" : "") +
                          " the map needs, which players without them never get (unless every "
                          "client has them: files of the stock install):";
    for (std::size_t i = 0; i < others.size(); ++i)
        message += (i > 0 ? ", " : " ") + others[i];
    map.findings.push_back({0, Severity::Warning, std::move(message), map.resFile});
}

// Called only for a need that is missing or found in other letter case. A missing need's severity
// follows its stake. Found in other case, a Players need is a note and any other a warning: the
// message tells of download web servers that tell letter case apart.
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
                         ? "the server finds it (its file system ignores letter case), but web "
                           "servers that serve downloads tell letter case, so players can't "
                           "download it"
                         : "players' downloads of the map fail where letter case counts"),
            need.file};
}

// Kept for a detailed map: the need's kind and path, what was found, and, when found, its file
// name and the folder that was searched.
NeededFile neededFile(GameFolder& folder, const Need& need, const FoundFile* found) {
    NeededFile needed{need.kind, need.path, {}, found != nullptr ? *found : FoundFile{}, {}};
    if (found != nullptr)
        needed.file = folder.fileName(found->path);
    // The searched folder is what the found path has before the path asked for.
    if (found != nullptr && found->path.size() > need.path.size())
        needed.folder = found->path.substr(0, found->path.size() - need.path.size() - 1);
    return needed;
}

// The first bytes of each file the server loads, read once however many maps need it.
class LoadedFiles {
public:
    explicit LoadedFiles(GameFolder& folder) : folder_(folder) {}

    // What stops the server in the file, as the end of a message about it; empty when nothing.
    const std::string& problem(const Need& need, const FoundFile& found) {
        // try_emplace adds one entry per found path, and the file is opened only the first time.
        // Every later need of that path, from any map, gets the stored answer: empty when the
        // header is fine.
        const auto [at, added] = problems_.try_emplace(found.path);
        if (added) {
            try {
                const std::unique_ptr<FileRanges> file = folder_.openFile(found.path);
                // Only the first kHeaderBytes are read, fewer when the file is shorter; the file's
                // full size goes to headerProblem as well.
                std::string start(kHeaderBytes, '\0');
                start.resize(file->read(0, start.data(), start.size()));
                // checkMaps calls this only for a need with loadedAs set.
                at->second = headerProblem(*need.loadedAs, need.path, start, file->size());
            } catch (const std::exception& failure) {
                // A read failure is stored as the problem too, so it becomes an error finding and
                // the file isn't opened again.
                at->second = std::string("can't be read: ") + failure.what();
            }
        }
        return at->second;
    }

private:
    GameFolder& folder_;
    std::unordered_map<std::string, std::string> problems_; // by the path found
};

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

// Maps in rotation order, each once however often the rotation names it, then, with `all`, every
// other map of the folder in sorted name order. byName maps a name to its index in maps, so a
// repeated name reaches the same entry and adds a line.
std::vector<MapToRead> mapsToRead(const CheckSubject& subject, const std::string& game, bool all) {
    std::vector<MapToRead> maps;
    std::unordered_map<std::string_view, std::size_t> byName;
    auto add = [&](std::string_view name) -> MapToRead& {
        const auto [at, added] = byName.try_emplace(name, maps.size());
        if (added) {
            // When the index gives a file of another name for it, that file is read instead of the
            // name's own map file.
            const std::string_view otherCase = subject.index.otherCaseFile(name);
            const std::string file =
                otherCase.empty() ? mapFileOf(name) : mapsFolderFile(otherCase);
            maps.push_back({std::string(name), game + "/" + file, {}, {}, {}});
        }
        return maps[at->second];
    };
    readRotation(subject.cycleText, [&](const RotationEntry& entry) {
        // An entry the index resolves to no map (an empty name) adds nothing.
        const std::string_view map = subject.index.mapLoaded(mapNameRead(entry.map.text));
        if (!map.empty())
            add(map).lines.push_back(entry.map.line);
    });
    // Maps already in the rotation are found in byName and keep their place and lines.
    if (all) {
        std::vector<std::string_view> others(subject.maps.names.begin(), subject.maps.names.end());
        std::sort(others.begin(), others.end());
        for (std::string_view name : others)
            add(name);
    }
    return maps;
}

// Reads each map and finds the files it needs, leaving each map's findings with it; `open`
// gives a map's file, or throws what its open threw.
void checkMaps(GameFolder& folder, std::vector<MapToRead>& maps,
               const std::function<FileRanges&(const MapToRead&)>& open) {
    // All maps share one ServerFileLookups and one DownloadLists. Each run() answers only the
    // paths wanted before it, so readMapLists must follow the first run and the comparison below
    // the second.
    ServerFileLookups lookups(folder, gameFolderName(folder));
    const StockFiles noStock;
    DownloadLists downloads(folder, lookups, noStock);
    std::size_t listed = 0;
    for (MapToRead& map : maps)
        readMap(folder, map, lookups, downloads, listed,
                [&]() -> FileRanges& { return open(map); });
    lookups.run();
    for (MapToRead& map : maps)
        readMapLists(folder, map, lookups);
    // The download lists read their own files here; their wants are answered by the second run.
    downloads.readLists();
    lookups.run();
    const std::vector<MapDownloads> lists = downloads.take();
    for (MapToRead& map : maps) {
        // Only a map with both a download list and a .res is compared.
        if (map.downloads && !map.resFile.empty())
            addResourceFindings(map, lists[*map.downloads], lookups);
    }
    // Shared over all maps, so a file several maps load has its header read once.
    LoadedFiles loaded(folder);
    for (MapToRead& map : maps) {
        for (const Need& need : map.needs) {
            const FoundFile* found = lookups.find(need.path);
            if (map.detailed)
                map.found.push_back(neededFile(folder, need, found));
            // An exact match needs no finding; a file found in other letter case or not found gets
            // one.
            if (found == nullptr || found->match != NameMatch::Exact)
                map.findings.push_back(needFinding(folder, need, found));
            // Only a found file that the server loads has its header checked.
            if (found == nullptr || !need.loadedAs)
                continue;
            if (const std::string& problem = loaded.problem(need, *found); !problem.empty())
                map.findings.push_back(
                    {need.line, Severity::Error,
                     need.what + ", " + folder.fileName(found->path) + ", " + problem, need.file});
        }
        // The map file's own first, then each file beside it in line order.
        const std::string file = folder.fileName(map.path);
        // The tuple puts the map file's findings first (false sorts before true), then side files
        // by name, then by line. stable_sort keeps findings of one file and line in the order they
        // were added.
        std::stable_sort(map.findings.begin(), map.findings.end(),
                         [&](const Finding& a, const Finding& b) {
                             return std::tuple(a.file != file, a.file, a.line) <
                                    std::tuple(b.file != file, b.file, b.line);
                         });
        // Each finding is tagged with its map's name for the report.
        for (Finding& finding : map.findings)
            finding.map = map.name;
    }
}

// Does nothing without a game folder; `all` also checks maps the rotation doesn't name.
class MapFilesPass : public CheckPass {
public:
    explicit MapFilesPass(bool all) : all_(all) {}

    void run(CheckSubject& subject, RotationReport& report) const override {
        if (subject.folder == nullptr)
            return;
        GameFolder& folder = *subject.folder;
        std::vector<MapToRead> maps = mapsToRead(subject, gameFolderName(folder), all_);
        std::vector<std::string> paths;
        for (const MapToRead& map : maps)
            paths.push_back(map.path);
        // MapReadAhead gets every path up front and gives the next file at each open. checkMaps
        // opens maps in the order of `maps`, which matches paths, so the lambda ignores its
        // argument. ranges holds the current file until the next open replaces it.
        MapReadAhead ahead(folder, paths);
        std::unique_ptr<FileRanges> ranges;
        checkMaps(folder, maps, [&](const MapToRead&) -> FileRanges& {
            ranges = ahead.next();
            return *ranges;
        });
        // A map without findings adds nothing, not even its rotation note.
        for (MapToRead& map : maps) {
            if (map.findings.empty())
                continue;
            report.findings.insert(report.findings.end(),
                                   std::make_move_iterator(map.findings.begin()),
                                   std::make_move_iterator(map.findings.end()));
            // A map added only through `all` has no rotation line, so it gets no note. Otherwise
            // the note sits at its first line and carries the rest.
            if (!map.lines.empty())
                report.findings.push_back({map.lines.front(), Severity::Note, rotationNote(map),
                                           subject.cycleFile, map.name,
                                           std::vector(map.lines.begin() + 1, map.lines.end())});
        }
    }

private:
    bool all_;
};

} // namespace

// Built once, on first call, and shared by every caller.
const CheckPass& mapFilesPass() {
    static const MapFilesPass pass(false);
    return pass;
}

const CheckPass& allMapFilesPass() {
    static const MapFilesPass pass(true);
    return pass;
}

// Checks one map already open as `file`. detailed is set, so the result carries each need's found
// file and the map's reading besides its findings.
MapFilesCheck checkMapFiles(GameFolder& folder, const std::string& name, const std::string& path,
                            FileRanges& file) {
    std::vector<MapToRead> maps(1);
    MapToRead& map = maps.front();
    map.name = name;
    map.path = path;
    map.detailed = true;
    checkMaps(folder, maps, [&](const MapToRead&) -> FileRanges& { return file; });
    return {std::move(map.findings), std::move(map.found), std::move(map.reading)};
}

} // namespace rotaplan
