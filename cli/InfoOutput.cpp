/*
 * Prints what is known of one map, either as indented text lines for the terminal or as one JSON
 * object. printMapInfo and writeMapInfoJson read the same MapInfo. It holds the plan's facts (file
 * size, BSP version, playable box, spawns, objectives, buy zones, marks), the needed files and
 * where they were found, the model slots, the rotation lines that name the map, and the findings.
 * The name functions give each enumerator its JSON spelling, and the text helpers word counts,
 * coordinates and line lists. Each JsonWriter begin is paired with an end, and a key always comes
 * before its value.
 */
#include "cli/InfoOutput.h"

#include "core/rotation/RotationCheck.h"
#include "core/text/ShownText.h"

#include <cmath>
#include <ostream>
#include <string>

namespace rotaplan::cli {

namespace {

// The last enumerator breaks out of the switch, so it and any value outside the enum both come out
// as "buyZone".
const char* markName(MarkKind kind) {
    switch (kind) {
    case MarkKind::TerroristSpawn:
        return "terroristSpawn";
    case MarkKind::CounterTerroristSpawn:
        return "counterTerroristSpawn";
    case MarkKind::BombTarget:
        return "bombTarget";
    case MarkKind::Hostage:
        return "hostage";
    case MarkKind::HostageRescue:
        return "hostageRescue";
    case MarkKind::VipStart:
        return "vipStart";
    case MarkKind::VipSafetyZone:
        return "vipSafetyZone";
    case MarkKind::EscapeZone:
        return "escapeZone";
    case MarkKind::BuyZone:
        break;
    }
    return "buyZone";
}

// MapTeam::Any, and any value outside the enum, give "any".
const char* teamName(MapTeam team) {
    switch (team) {
    case MapTeam::Terrorists:
        return "terrorists";
    case MapTeam::CounterTerrorists:
        return "counterTerrorists";
    case MapTeam::Any:
        break;
    }
    return "any";
}

// Objective::Escape, and any value outside the enum, give "escape".
const char* objectiveName(Objective objective) {
    switch (objective) {
    case Objective::BombTargets:
        return "bombTargets";
    case Objective::Hostages:
        return "hostages";
    case Objective::Vip:
        return "vip";
    case Objective::Escape:
        break;
    }
    return "escape";
}

// json is the camelCase spelling used in the JSON output; text is the wording used in the terminal
// lines.
struct NeedNames {
    const char* json;
    const char* text;
};

// OverviewImage, and any value outside the enum, give the overview image names.
NeedNames needNames(NeedKind kind) {
    switch (kind) {
    case NeedKind::Wad:
        return {"wad", "WAD"};
    case NeedKind::Model:
        return {"model", "model"};
    case NeedKind::Sprite:
        return {"sprite", "sprite"};
    case NeedKind::Sound:
        return {"sound", "sound"};
    case NeedKind::SkyImage:
        return {"skyImage", "sky image"};
    case NeedKind::DetailTexture:
        return {"detailTexture", "detail texture"};
    case NeedKind::Download:
        return {"download", "download"};
    case NeedKind::OverviewImage:
        break;
    }
    return {"overviewImage", "overview image"};
}

// A world coordinate as a person reads it: whole units without a fraction.
std::string units(float value) {
    // Rounds to hundredths: 12.345f gives 12.35, 64.0 gives 64.
    const double rounded = std::round(value * 100.0) / 100.0;
    std::string text = std::to_string(rounded);
    // std::to_string always writes a '.' and six decimals, so the trailing zeros are trimmed, then
    // a bare '.' is dropped: "64.000000" becomes "64".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.'))
        text.pop_back();
    // A small negative value such as -0.001 rounds to -0.0 and prints as "-0"; it is shown as "0".
    return text == "-0" ? "0" : text;
}

std::string point(const MapVector& v) { return units(v.x) + " " + units(v.y) + " " + units(v.z); }

// Example: 1 gives "1 player", 0 and 2 give "0 players" and "2 players".
std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string buyZonesText(const MapFacts& facts) {
    // With buyAroundSpawns no zones are counted; the text gives the reach around the spawns
    // instead.
    if (facts.buyAroundSpawns)
        return "none: each team buys within " + units(kBuyReachAroundSpawns) +
               " units of its own spawns";
    // Indexed by the MapTeam value; names[] lists the groups in that index order.
    std::size_t teams[3] = {0, 0, 0};
    for (const MapMark& mark : facts.marks) {
        // Zones flagged aroundSpawn are left out of the per-team counts, while the total comes
        // from facts.count. Example: a total of 4 with 2 for each team gives "4 (terrorists: 2,
        // counter-terrorists: 2)"; a team with no zones is skipped.
        if (mark.kind == MarkKind::BuyZone && !mark.aroundSpawn)
            ++teams[static_cast<std::size_t>(mark.team)];
    }
    std::string text = std::to_string(facts.count(MarkKind::BuyZone)) + " (";
    const char* names[] = {"both teams", "terrorists", "counter-terrorists"};
    bool first = true;
    for (std::size_t i = 0; i < 3; ++i) {
        if (teams[i] == 0)
            continue;
        text += (first ? "" : ", ") + std::string(names[i]) + ": " + std::to_string(teams[i]);
        first = false;
    }
    return text + ")";
}

void printObjectives(const MapFacts& facts, std::ostream& out) {
    const std::vector<Objective> objectives = facts.objectives();
    // With no objective a single "objectives: none" line is printed; otherwise there is one line
    // per objective.
    if (objectives.empty())
        out << "  objectives: none\n";
    for (const Objective objective : objectives) {
        switch (objective) {
        case Objective::BombTargets:
            out << "  objective: "
                << counted(facts.count(MarkKind::BombTarget), "bomb target", "bomb targets")
                << "\n";
            break;
        case Objective::Hostages:
            // Rescue is given either as the reach around the counter-terrorists' spawns, when
            // rescueAroundSpawns is set, or as a count of rescue zones.
            out << "  objective: " << counted(facts.count(MarkKind::Hostage), "hostage", "hostages")
                << ", "
                << (facts.rescueAroundSpawns ? "rescued within " + units(kPointZoneReach) +
                                                   " units of the counter-terrorists' spawns"
                                             : counted(facts.count(MarkKind::HostageRescue),
                                                       "rescue zone", "rescue zones"))
                << "\n";
            break;
        case Objective::Vip:
            out << "  objective: the VIP, "
                << counted(facts.count(MarkKind::VipStart), "start", "starts") << ", "
                << counted(facts.count(MarkKind::VipSafetyZone), "safety zone", "safety zones")
                << "\n";
            break;
        case Objective::Escape:
            out << "  objective: "
                << counted(facts.count(MarkKind::EscapeZone), "escape zone", "escape zones")
                << "\n";
            break;
        }
    }
}

// When the reading is not complete, the used count is prefixed with "more than"; the parts in
// parentheses are listed whatever their values.
std::string slotsText(const MapNeeds& needs) {
    return std::string(needs.complete ? "" : "more than ") + std::to_string(needs.modelSlots()) +
           " of " + std::to_string(kModelSlots) + " (" + std::to_string(needs.brushModels) +
           " for the world and its brush models, " + std::to_string(needs.gameModels) +
           " for the game's own, " + std::to_string(needs.models.size()) +
           " for the models and sprites its entities load, 1 kept empty)";
}

// A missing file reads "missing"; otherwise the path that was found is shown, marked when only
// another letter case matched it.
std::string foundText(const NeededFile& need) {
    if (need.found.match == NameMatch::Missing)
        return "missing";
    return need.found.path +
           (need.found.match == NameMatch::OtherCase ? " (other letter case)" : "");
}

std::string linesText(const std::vector<std::size_t>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    return text;
}

void writeVector(JsonWriter& json, const MapVector& v) {
    json.beginArray(true);
    json.number(v.x);
    json.number(v.y);
    json.number(v.z);
    json.endArray();
}

void writeStrings(JsonWriter& json, const std::vector<std::string>& texts) {
    json.beginArray();
    for (const std::string& text : texts)
        json.string(text);
    json.endArray();
}

void writeMarks(JsonWriter& json, const MapFacts& facts) {
    json.beginArray();
    for (const MapMark& mark : facts.marks) {
        json.beginObject();
        json.key("kind").string(markName(mark.kind));
        json.key("className").string(mark.className);
        json.key("team").string(teamName(mark.team));
        json.key("placed").boolean(mark.placed);
        json.key("mins");
        writeVector(json, mark.area.mins);
        json.key("maxs");
        writeVector(json, mark.area.maxs);
        json.key("reach").number(mark.reach);
        json.key("aroundSpawn").boolean(mark.aroundSpawn);
        json.endObject();
    }
    json.endArray();
}

void writeNeeds(JsonWriter& json, const std::vector<NeededFile>& needs) {
    json.beginArray();
    for (const NeededFile& need : needs) {
        json.beginObject();
        json.key("kind").string(needNames(need.kind).json);
        json.key("path").string(need.path);
        // A missing file writes null for both found and folder, and its exactCase is then false.
        if (need.found.match == NameMatch::Missing) {
            json.key("found").null();
            json.key("folder").null();
        } else {
            // The JSON takes need.file and need.folder here, while the text output shows
            // found.path.
            json.key("found").string(need.file);
            json.key("folder").string(need.folder);
        }
        json.key("exactCase").boolean(need.found.match == NameMatch::Exact);
        json.endObject();
    }
    json.endArray();
}

void writeSlots(JsonWriter& json, const std::optional<MapNeeds>& reading) {
    // Without a reading, modelSlots is null rather than an object.
    if (!reading) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("used").number(reading->modelSlots());
    json.key("limit").number(std::uint64_t{kModelSlots});
    json.key("worldAndBrushModels").number(reading->brushModels);
    json.key("game").number(std::uint64_t{reading->gameModels});
    json.key("entities").number(std::uint64_t{reading->models.size()});
    json.key("complete").boolean(reading->complete);
    json.endObject();
}

void writeFindings(JsonWriter& json, const std::vector<Finding>& findings) {
    json.beginArray();
    for (const Finding& finding : findings) {
        json.beginObject();
        json.key("file").string(finding.file);
        json.key("line").number(std::uint64_t{finding.line});
        json.key("severity").string(severityName(finding.severity));
        json.key("message").string(finding.message);
        json.endObject();
    }
    json.endArray();
}

void writeLines(JsonWriter& json, const std::vector<std::size_t>& lines) {
    json.beginArray(true);
    for (const std::size_t line : lines)
        json.number(std::uint64_t{line});
    json.endArray();
}

} // namespace

// Prints the name and the file, then indented lines in a fixed order. Spawns, objectives, buy
// zones and rotation always print; the unread problems, playable space, plan, model slots, needs
// and findings print only when present.
void printMapInfo(const MapInfo& info, std::ostream& out) {
    const MapFacts& facts = info.plan.facts;
    out << shownText(info.map.name) << ": " << info.file << "\n";
    out << "  file: " << facts.fileSize << " bytes, BSP version " << facts.version << "\n";
    // Each problem recorded in the plan prints as its own "unread:" line.
    for (const std::string& problem : info.plan.problems)
        out << "  unread: " << problem << "\n";
    if (facts.playableSpace) {
        const MapBox& box = *facts.playableSpace;
        // Each extent is maxs minus mins: mins -1024 and maxs 2048 on x give 3072.
        out << "  playable space: " << units(box.maxs.x - box.mins.x) << " x "
            << units(box.maxs.y - box.mins.y) << " x " << units(box.maxs.z - box.mins.z)
            << " units, from " << point(box.mins) << " to " << point(box.maxs) << "\n";
    }
    out << "  spawns: " << facts.terroristSpawns << " for the terrorists, "
        << facts.counterTerroristSpawns
        << " for the counter-terrorists: " << counted(facts.playerSlots(), "player", "players")
        << "\n";
    printObjectives(facts, out);
    out << "  buy zones: " << buyZonesText(facts) << "\n";
    if (!info.plan.plan.problem.empty())
        out << "  plan: " << info.plan.plan.problem << "\n";
    if (info.reading)
        out << "  model slots: " << slotsText(*info.reading) << "\n";
    if (!info.needs.empty()) {
        out << "  needs:\n";
        for (const NeededFile& need : info.needs)
            out << "    " << needNames(need.kind).text << " " << shownText(need.path) << ": "
                << foundText(need) << "\n";
    }
    // A problem reading the rotation takes precedence over the line list; with no problem, an
    // empty list means no line names the map.
    if (!info.rotationProblem.empty())
        out << "  rotation: not read: " << info.rotationProblem << "\n";
    else if (info.rotationLines.empty())
        out << "  rotation: no line names it\n";
    else
        out << "  rotation: " << linesText(info.rotationLines) << "\n";
    if (!info.findings.empty()) {
        out << "  findings:\n";
        for (const Finding& finding : info.findings)
            out << "    " << findingLine(finding) << "\n";
    }
}

// Writes every key unconditionally: missing data becomes null (playableSpace, modelSlots,
// rotationProblem) or an empty array, so a reader never has to test whether a key exists.
void writeMapInfoJson(const MapInfo& info, JsonWriter& json) {
    const MapFacts& facts = info.plan.facts;
    json.beginObject();
    json.key("name").string(info.map.name);
    json.key("file").string(info.file);
    json.key("fileSize").number(facts.fileSize);
    json.key("bspVersion").number(std::int64_t{facts.version});
    json.key("problems");
    writeStrings(json, info.plan.problems);
    json.key("playableSpace");
    if (facts.playableSpace) {
        json.beginObject();
        json.key("mins");
        writeVector(json, facts.playableSpace->mins);
        json.key("maxs");
        writeVector(json, facts.playableSpace->maxs);
        json.endObject();
    } else {
        json.null();
    }
    json.key("spawns").beginObject();
    json.key("terrorists").number(std::uint64_t{facts.terroristSpawns});
    json.key("counterTerrorists").number(std::uint64_t{facts.counterTerroristSpawns});
    json.endObject();
    json.key("players").number(std::uint64_t{facts.playerSlots()});
    // Objectives are written in the order facts.objectives() gives them, as their JSON names.
    json.key("objectives").beginArray(true);
    for (const Objective objective : facts.objectives())
        json.string(objectiveName(objective));
    json.endArray();
    json.key("buyAroundSpawns").boolean(facts.buyAroundSpawns);
    json.key("rescueAroundSpawns").boolean(facts.rescueAroundSpawns);
    json.key("marks");
    writeMarks(json, facts);
    json.key("needs");
    writeNeeds(json, info.needs);
    json.key("modelSlots");
    writeSlots(json, info.reading);
    json.key("rotationLines");
    writeLines(json, info.rotationLines);
    json.key("rotationProblem");
    // An empty rotationProblem is written as null rather than as an empty string.
    if (info.rotationProblem.empty())
        json.null();
    else
        json.string(info.rotationProblem);
    json.key("findings");
    writeFindings(json, info.findings);
    json.endObject();
}

} // namespace rotaplan::cli
