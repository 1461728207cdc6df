/*
 * Checks the HTTP download mirror for the files players fetch for the rotation's maps.
 * checkDownloads takes the mirror URL from its argument, or from sv_downloadurl in server.cfg. It
 * lists the player files for the map names in the cycle file and hands their paths and sizes to
 * http::checkMirror. The report becomes lines on out, worded by faultMessage and
 * unreachableMessage. A failed read or request goes to err with status 2; an unreachable mirror or
 * any finding gives 1.
 */
#include "cli/DownloadsCheck.h"

#include "cli/ExitStatus.h"
#include "core/folders/GameFiles.h"
#include "core/maps/PlayerFiles.h"
#include "core/rotation/RotationReading.h"
#include "core/server/ServerConfig.h"
#include "core/text/ShownText.h"
#include "remote/http/MirrorCheck.h"

#include <exception>
#include <optional>
#include <ostream>

namespace rotaplan::cli {

namespace {

using http::MirrorFault;
using http::MirrorFinding;
using http::MirrorUnreachable;

// `size` is the game folder's size of the file and is used only for SizeDiffers; only Missing and
// LetterCase get the HTTP status appended.
std::string faultMessage(const MirrorFinding& finding, std::uint64_t size) {
    const std::string status = " (HTTP " + std::to_string(finding.status) + ")";
    switch (finding.fault) {
    case MirrorFault::Missing:
        return "the mirror lacks " + shownText(finding.path) + status +
               ": players fetch it slowly from the game server, or not at all";
    case MirrorFault::LetterCase:
        return "the mirror has " + shownText(finding.path) + " only in other letter case, as " +
               shownText(finding.otherName) + status +
               ": its web server tells letter case apart, so players can't fetch it";
    case MirrorFault::HtmlPage:
        return "the mirror answers a web page (" + shownText(finding.detail) + ") where the file " +
               shownText(finding.path) + " should be";
    case MirrorFault::SizeDiffers:
        return "the mirror's " + shownText(finding.path) + " has " +
               std::to_string(finding.mirrorSize) + " bytes, the game folder's " +
               std::to_string(size) + ": players fetch another file than the server's";
    case MirrorFault::RedirectedElsewhere:
        return "the mirror sends the client elsewhere for " + shownText(finding.path) + ", to " +
               shownText(finding.redirectTarget);
    case MirrorFault::NoAnswer:
        return "no answer for " + shownText(finding.path) + ": " + finding.detail;
    case MirrorFault::Unrequestable:
        return shownText(finding.path) +
               " can't be asked for: the client sends the name unencoded, and a blank, '?', '#' "
               "or '%' in it asks for another path";
    }
    // Reached only for a value outside the listed enumerators, which then gives an empty message.
    return {};
}

std::string unreachableMessage(MirrorUnreachable why, const std::string& detail) {
    switch (why) {
    case MirrorUnreachable::BadAddress:
        return "it is no http:// or https:// address (" + detail + ")";
    case MirrorUnreachable::NoConnection:
        return "it can't be reached (" + detail + ")";
    case MirrorUnreachable::Tls:
        return "its TLS certificate is refused (" + detail + ")";
    case MirrorUnreachable::NoAnswer:
        return "it answers nothing (" + detail + ")";
    }
    // A value outside the listed enumerators falls back to the bare detail.
    return detail;
}

} // namespace

int checkDownloads(const std::string& url, GameFolder& folder, const std::string& prefix,
                   std::ostream& out, std::ostream& err) {
    const std::string game = gameFolderName(folder);
    std::string base = url;
    std::string where; // what names the mirror, as the lines name it
    std::vector<PlayerFile> files;
    try {
        // An empty url means --downloads came without one, so the mirror comes from server.cfg.
        if (base.empty()) {
            const std::string config = game + "/server.cfg";
            const std::optional<VariableSetting> setting =
                lastSetting(folder.readFile(config).bytes, "sv_downloadurl");
            // A missing setting and an empty value both stop the check with status 2, before any
            // request is made.
            if (!setting || setting->value.empty()) {
                err << prefix << folder.fileName(config)
                    << " sets no sv_downloadurl: give the mirror as --downloads=URL\n";
                return kExitFailure;
            }
            base = setting->value;
            where = folder.fileName(config) + ":" + std::to_string(setting->line);
        } else {
            where = base;
        }
        // Any exception while reading server.cfg or the cycle file, or while listing player files,
        // is printed on err and gives status 2.
        files = playerFiles(folder, rotationMapNames(folder.readCycleFile().bytes));
    } catch (const std::exception& error) {
        err << prefix << error.what() << '\n';
        return kExitFailure;
    }
    std::vector<http::MirrorFile> asked;
    // asked keeps the order of files, so a finding's index `file` also finds the local size in
    // files[].
    for (const PlayerFile& file : files)
        asked.push_back({file.path, file.size});
    http::MirrorOptions options;
    options.userAgent = http::clientUserAgent(game);
    http::MirrorReport report;
    try {
        report = http::checkMirror(base, asked, options);
    } catch (const std::exception& error) {
        err << prefix << error.what() << '\n';
        return kExitFailure;
    }
    int status = kExitClean;
    // An unreachable mirror is one error line at `where`; the loop below still prints any findings
    // the report holds.
    if (report.unreachable) {
        out << where << ": error: the download mirror " << shownText(base) << ": "
            << unreachableMessage(*report.unreachable, report.unreachableDetail)
            << ", so players fetch every file slowly from the game server\n";
        status = kExitFindings;
    }
    // Each finding is a warning at its own URL; an unreachable mirror or any finding gives status
    // 1.
    for (const MirrorFinding& finding : report.findings) {
        out << finding.url << ": warning: " << faultMessage(finding, files[finding.file].size)
            << '\n';
        status = kExitFindings;
    }
    return status;
}

} // namespace rotaplan::cli
