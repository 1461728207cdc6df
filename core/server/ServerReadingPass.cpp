/*
 * A check pass that looks at the game folder around the rotation and adds its findings to the
 * report. ServerReading holds the subject, its folder and the report for one run. run() finds
 * server.cfg, plugins.ini and maps.ini and asks whether mapcyclefile still names this cycle file.
 * Only then does it compare nextmap's line-by-line reading with the library's token reading, or
 * note that nothing reads the rotation again. maps.ini names are checked whichever file the server
 * reads, and every file is read through read(), which turns a failure into a note and empty text.
 */
#include "core/server/ServerReadingPass.h"

#include "core/folders/GameFiles.h"
#include "core/folders/GameFolder.h"
#include "core/rotation/MapIndex.h"
#include "core/rotation/MapNameCheck.h"
#include "core/rotation/RotationReading.h"
#include "core/server/AmxModX.h"
#include "core/server/ServerConfig.h"
#include "core/text/ShownText.h"
#include "fs/AsciiCase.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace rotaplan {

namespace {

// Far more than any of these files holds; a larger one is read this far.
constexpr std::size_t kSettingFileLimit = 1024 * 1024;
constexpr std::string_view kNextmap = "AMX Mod X's nextmap, which picks the next map,";

// The files of the game folder that tell how the server comes to the rotation, where they are.
struct ServerFiles {
    std::string serverConfig;
    std::string plugins;
    std::string mapsIni;
};

// The map a verdict says is played, by its name in the catalogue where it has one.
std::string playedName(const NameVerdict& verdict, std::string_view written) {
    // Without a catalogue name the map is named as the library reads it, cut to kMapNameBytes.
    return std::string(verdict.map.empty() ? mapNameRead(written) : verdict.map);
}

class ServerReading {
public:
    // folder_ dereferences subject.folder, so the subject must have one; the pass constructs this
    // only then.
    ServerReading(CheckSubject& subject, RotationReport& report)
        : subject_(subject), folder_(*subject.folder), report_(report) {}

    void run() {
        const std::string game = gameFolderName(folder_);
        const ServerFiles files =
            find({game + "/server.cfg", game + "/addons/amxmodx/configs/plugins.ini",
                  game + "/addons/amxmodx/configs/maps.ini"});
        // No server.cfg is treated as reading this file.
        const bool ownFile = files.serverConfig.empty() || readsThisFile(files.serverConfig);
        // When the server reads another file, nextmap's view of this one is not compared.
        const bool nextmap =
            ownFile && !files.plugins.empty() && loadsPlugin(read(files.plugins), "nextmap.amxx");
        if (nextmap)
            compareNextmap();
        if (!files.mapsIni.empty())
            checkMapsIni(files.mapsIni);
        if (ownFile && !nextmap)
            report_.findings.push_back(
                {0, Severity::Note,
                 "no plugin here reads the rotation again: the server reads it once, at its "
                 "first map change, so it plays an edited rotation only after a restart or a "
                 "change of mapcyclefile",
                 subject_.cycleFile});
    }

private:
    // Each file found, in whatever letter case, as the engine's file layer finds it; empty for
    // one that is not there.
    ServerFiles find(const std::vector<std::string>& paths) {
        const std::vector<FoundFile> found = folder_.findFiles(paths);
        auto path = [&](std::size_t i) {
            // A file counts only when it is found as a regular file; found[i] answers paths[i].
            return found[i].match != NameMatch::Missing && found[i].regularFile ? found[i].path
                                                                                : std::string();
        };
        // The order must match the three paths run() passes.
        return {path(0), path(1), path(2)};
    }

    // The file's text; empty, with a note, when it can't be read.
    std::string read(const std::string& path) {
        try {
            return readFileStart(folder_, path, kSettingFileLimit);
        } catch (const std::exception& failure) {
            // The failure becomes a note and the text is empty: readsThisFile then finds no
            // setting and answers true, and loadsPlugin finds no plugin.
            report_.findings.push_back({0, Severity::Note,
                                        std::string("can't be read, so the check can't tell "
                                                    "what the server makes of it: ") +
                                            failure.what(),
                                        folder_.fileName(path)});
            return {};
        }
    }

    // Whether mapcyclefile, as server.cfg leaves it, names this file.
    bool readsThisFile(const std::string& serverConfig) {
        const std::optional<VariableSetting> setting =
            lastSetting(read(serverConfig), "mapcyclefile");
        // No setting, or one equal to kCycleFile in any ASCII letter case, means this file is
        // read.
        if (!setting || fs::equalIgnoringAsciiCase(setting->value, kCycleFile))
            return true;
        report_.findings.push_back({0, Severity::Warning,
                                    folder_.fileName(serverConfig) + ":" +
                                        std::to_string(setting->line) + " sets mapcyclefile to " +
                                        quotedText(setting->value) +
                                        ": the server reads that file, not this one",
                                    subject_.cycleFile});
        return false;
    }

    // The lines where nextmap plays another map than the game library, or none.
    void compareNextmap() {
        // Keyed by line, with a list because a line can hold more than one library entry.
        std::map<std::size_t, std::vector<std::string>> library;
        readRotation(subject_.cycleText, [&](const RotationEntry& entry) {
            const NameVerdict verdict = judgeMapName(entry.map.text, subject_.index, false);
            if (verdict.loads)
                library[entry.map.line].push_back(playedName(verdict, entry.map.text));
        });
        std::set<std::size_t> readLines;
        std::map<std::size_t, std::string> plugin;
        for (const ListedName& listed : nextmapNames(subject_.cycleText)) {
            // Every line nextmap reads is kept, even when its name does not load, so the message
            // below can tell why a line is skipped.
            readLines.insert(listed.line);
            const NameVerdict verdict = judgeMapName(listed.name, subject_.index, true);
            if (verdict.loads)
                plugin[listed.line] = playedName(verdict, listed.name);
        }
        // Every line where either reader plays a map; a line in neither map gives no finding.
        std::set<std::size_t> lines;
        for (const auto& played : library)
            lines.insert(played.first);
        for (const auto& played : plugin)
            lines.insert(played.first);
        for (std::size_t line : lines) {
            const auto ours = library.find(line);
            const auto theirs = plugin.find(line);
            // Only the library plays from this line, so ours is found.
            if (theirs == plugin.end()) {
                std::string maps;
                for (const std::string& map : ours->second)
                    maps += (maps.empty() ? "" : ", ") + quotedText(map);
                // readLines tells the two causes apart: either nextmap read the line but its
                // whole-line name does not load, or it never read the line.
                add(line, Severity::Warning,
                    std::string(kNextmap) + " skips this line, as " +
                        (readLines.contains(line) ? "it reads the whole line as one map's name"
                                                  : "it starts with no letter or digit") +
                        ": the server never plays " + maps + " from it");
            } else if (ours == library.end() ||
                       std::none_of(ours->second.begin(), ours->second.end(),
                                    [&](const std::string& map) {
                                        return fs::equalIgnoringAsciiCase(map, theirs->second);
                                    })) {
                // A Note when nextmap plays a map that the library does not play from the line,
                // with names compared in any ASCII letter case: de_dust2 against DE_DUST2 gives
                // none.
                add(line, Severity::Note,
                    std::string(kNextmap) + " plays " + quotedText(theirs->second) +
                        " from this line, which the game library reads otherwise");
            }
        }
    }

    void checkMapsIni(const std::string& path) {
        const std::string text = read(path);
        const std::string file = folder_.fileName(path);
        for (const ListedName& listed : mapsIniNames(text)) {
            const NameVerdict verdict = judgeMapName(listed.name, subject_.index, true);
            // Only verdicts with a message become findings; the map name is attached only when the
            // verdict is about a map file.
            if (!verdict.message.empty())
                report_.findings.push_back(
                    {listed.line, verdict.severity, verdict.message, file,
                     verdict.aboutMapFile ? std::string(verdict.map) : std::string()});
        }
    }

    void add(std::size_t line, Severity severity, std::string message) {
        report_.findings.push_back({line, severity, std::move(message), subject_.cycleFile});
    }

    CheckSubject& subject_;
    GameFolder& folder_;
    RotationReport& report_;
};

class ServerReadingPass : public CheckPass {
public:
    void run(CheckSubject& subject, RotationReport& report) const override {
        if (subject.folder != nullptr)
            ServerReading(subject, report).run();
    }
};

} // namespace

const CheckPass& serverReadingPass() {
    // One static pass, built on first use and shared by every caller.
    static const ServerReadingPass pass;
    return pass;
}

} // namespace rotaplan
