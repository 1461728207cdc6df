// The mirror check against the tests' web server on 127.0.0.1: a mirror with each fault a
// player meets, the requests it is asked, and mirrors that can't be reached.

#include "remote/http/MirrorCheck.h"
#include "remote/http/DownloadUrl.h"
#include "tests/http/WebServer.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestCertificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace rotaplan::http {
namespace {

using testing::WebServer;

// This is 16 × 1024 × 1024 = 16,777,216 bytes, served under /mirror/whole/, where the server
// ignores ranges. A logged send below this shows the client stopped reading before the whole file
// went out.
constexpr std::size_t kLargeFile = 16 * 1024 * 1024;

// Started on first use and shared by every test here, so all their requests land in one log. HEAD
// is refused under headless/ and whole/, and whole/ also sends whole files. pages/ answers HTML
// pages, and slow/ waits 5 s. Three prefixes redirect with 302: elsewhere/ to another host, moved/
// to maps/ on this server, and loop/ to itself.
WebServer& mirror() {
    static WebServer server({
        .refuseHead = {"/mirror/headless/"},
        .wholeFiles = {"/mirror/whole/"},
        .htmlPages = {"/mirror/pages/"},
        .redirects = {{"/mirror/elsewhere/", "http://mirror.invalid/cstrike/"},
                      {"/mirror/moved/", "/mirror/maps/"},
                      {"/mirror/loop/", "/mirror/loop/"}},
        .slow = {{"/mirror/slow/", 5}},
    });
    return server;
}

// A second server, with TLS and the run's certificate, also made once on first use.
WebServer& tlsMirror() {
    static WebServer server({.tls = true});
    return server;
}

// One file of the check: what the game folder has, what the mirror holds, and what finding, if
// any, the check must report for it.
struct Case {
    // The file asked for and its size in the game folder.
    std::string path;
    std::uint64_t size;
    // What the mirror holds (under /mirror/), and its size.
    std::string served;
    std::size_t servedSize;
    // The finding expected, none for a file a player gets.
    std::optional<MirrorFault> fault;
    // The HTTP status the finding carries; it stays 0 where no answer came (the slow/ row) or
    // nothing was asked (the space-named row).
    long status = 0;
    // The other name, the mirror's size or the redirect's target, as the fault has.
    std::string other = {};
};

// Traced: moved/de_fine.bsp is served nowhere itself, but it redirects to maps/de_fine.bsp, which
// has the right 100 bytes, so it has no finding. loop/ ends Missing with 302. de_folder.bsp is a
// folder on the mirror, so a page answers it. headless/de_short.bsp gets its size from a ranged
// GET answered 206: 7 bytes where 8 are expected.
const std::vector<Case>& cases() {
    static const std::vector<Case> table{
        {"maps/de_fine.bsp", 100, "maps/de_fine.bsp", 100, {}},
        {"gfx/env/skyup.tga", 0, "gfx/env/skyup.tga", 0, {}},
        {"sound/\xC3\xB1"
         "and\xC3\xBA.wav",
         3,
         "sound/\xC3\xB1"
         "and\xC3\xBA.wav",
         3,
         {}},
        {"models/[hl]bush.mdl", 4, "models/[hl]bush.mdl", 4, {}},
        {"moved/de_fine.bsp", 100, "", 0, {}},
        {"headless/de_ok.bsp", 7, "headless/de_ok.bsp", 7, {}},
        {"whole/de_big.bsp", kLargeFile, "whole/de_big.bsp", kLargeFile, {}},
        {"maps/de_gone.bsp", 100, "", 0, MirrorFault::Missing, 404},
        {"maps/de_Upper.bsp", 5, "maps/de_upper.bsp", 5, MirrorFault::LetterCase, 404,
         "maps/de_upper.bsp"},
        {"sound/Ambience/Wind.wav", 5, "sound/ambience/wind.wav", 5, MirrorFault::LetterCase, 404,
         "sound/ambience/wind.wav"},
        {"models/player/vip/Vip.mdl", 5, "models/Player/VIP/VIP.mdl", 5, MirrorFault::LetterCase,
         404, "models/Player/VIP/VIP.mdl"},
        {"maps/de_size.bsp", 11, "maps/de_size.bsp", 10, MirrorFault::SizeDiffers, 200, "10"},
        {"headless/de_short.bsp", 8, "headless/de_short.bsp", 7, MirrorFault::SizeDiffers, 206,
         "7"},
        {"maps/de_folder.bsp", 5, "maps/de_folder.bsp/readme.txt", 5, MirrorFault::HtmlPage, 200},
        {"pages/de_soft.bsp", 5, "", 0, MirrorFault::HtmlPage, 200},
        {"elsewhere/de_x.bsp", 5, "", 0, MirrorFault::RedirectedElsewhere, 302,
         "http://mirror.invalid/cstrike/de_x.bsp"},
        {"loop/de_x.bsp", 5, "", 0, MirrorFault::Missing, 302},
        {"slow/de_x.bsp", 5, "slow/de_x.bsp", 5, MirrorFault::NoAnswer},
        {"sound/my wind.wav", 5, "sound/my wind.wav", 5, MirrorFault::Unrequestable},
    };
    return table;
}

// Builds the check's input in table order, the order the findings are later expected to follow.
std::vector<MirrorFile> filesOf(const std::vector<Case>& table) {
    std::vector<MirrorFile> files;
    for (const Case& row : table)
        files.push_back({row.path, row.size});
    return files;
}

MirrorOptions quickOptions() {
    MirrorOptions options;
    // AsksForThePathAsTheClientDoes expects exactly this user agent in the server's log.
    options.userAgent = clientUserAgent("cstrike");
    // Two seconds is below the 5 s the slow/ prefix waits, which is what makes slow/de_x.bsp a
    // NoAnswer.
    options.answerLimit = std::chrono::seconds(2);
    return options;
}

class MirrorCheckTest : public ::testing::Test {
protected:
    // Runs once for the suite. It writes every served file, then runs one check whose report and
    // logged requests the three fixture tests all read. When the server refused to start, it does
    // nothing and report_ stays empty.
    static void SetUpTestSuite() {
        if (!mirror().refusal().empty())
            return;
        // Rows with nothing served leave the path absent, so the server answers it with 404 or by
        // its prefix's habit.
        for (const Case& row : cases()) {
            if (!row.served.empty())
                mirror().serve("mirror/" + row.served, row.servedSize);
        }
        // No '/' after the base: the client puts one there.
        report_ = checkMirror(mirror().origin() + "/mirror", filesOf(cases()), quickOptions());
    }
    // Skips each test when the server is missing, before any test dereferences the empty report_.
    void SetUp() override {
        if (!mirror().refusal().empty())
            GTEST_SKIP() << mirror().refusal();
    }

    // The one report made by SetUpTestSuite; unset when the server refused.
    static std::optional<MirrorReport> report_;
};

std::optional<MirrorReport> MirrorCheckTest::report_;

TEST_F(MirrorCheckTest, NamesEachFaultOfTheMirror) {
    EXPECT_FALSE(report_->unreachable);
    // Keyed by path, so a second finding for one file would replace the first.
    std::map<std::string, MirrorFinding> found;
    for (const MirrorFinding& finding : report_->findings)
        found[finding.path] = finding;
    for (const Case& row : cases()) {
        SCOPED_TRACE(row.path);
        const auto finding = found.find(row.path);
        // A row with no fault must have no finding at all. The message after << is only built on
        // failure, when finding points at a real entry.
        if (!row.fault) {
            EXPECT_EQ(finding, found.end()) << "fault " << static_cast<int>(finding->second.fault);
            continue;
        }
        ASSERT_NE(finding, found.end());
        EXPECT_EQ(finding->second.fault, *row.fault);
        EXPECT_EQ(finding->second.status, row.status);
        // The URL must be the one downloadUrl builds from the same base and path, so a finding
        // names the address a player's client asks.
        EXPECT_EQ(finding->second.url, downloadUrl(mirror().origin() + "/mirror", row.path));
        // Only these faults carry something beyond status and URL. row.other holds it as text; for
        // SizeDiffers it is the mirror size in decimal, "10" for de_size.bsp.
        switch (*row.fault) {
        case MirrorFault::LetterCase:
            EXPECT_EQ(finding->second.otherName, row.other);
            break;
        case MirrorFault::SizeDiffers:
            EXPECT_EQ(std::to_string(finding->second.mirrorSize), row.other);
            break;
        case MirrorFault::RedirectedElsewhere:
            EXPECT_EQ(finding->second.redirectTarget, row.other);
            break;
        case MirrorFault::NoAnswer:
            EXPECT_FALSE(finding->second.detail.empty());
            break;
        default:
            break;
        }
    }
    // In the order of the files.
    EXPECT_TRUE(std::is_sorted(
        report_->findings.begin(), report_->findings.end(),
        [](const MirrorFinding& a, const MirrorFinding& b) { return a.file < b.file; }));
}

TEST_F(MirrorCheckTest, AsksForThePathAsTheClientDoes) {
    std::map<std::string, std::vector<testing::WebServer::LoggedRequest>> asked;
    for (const auto& request : mirror().requests())
        asked[request.path].push_back(request);
    // The plain file is first asked with HEAD, under the user agent set in quickOptions.
    const auto& fine = asked["/mirror/maps/de_fine.bsp"];
    ASSERT_FALSE(fine.empty());
    EXPECT_EQ(fine.front().method, "HEAD");
    EXPECT_EQ(fine.front().userAgent, "Valve/Steam HTTP Client 1.0 (10)");
    // Bytes a URL can't carry raw are encoded, which the server reads as the same name.
    EXPECT_FALSE(asked["/mirror/sound/%C3%B1and%C3%BA.wav"].empty());
    EXPECT_FALSE(asked["/mirror/models/%5Bhl%5Dbush.mdl"].empty());
    // A name the client can't ask for is not asked for at all.
    EXPECT_TRUE(std::none_of(asked.begin(), asked.end(), [](const auto& entry) {
        // Matching both "wind.wav" and "my" keeps the other row, sound/Ambience/Wind.wav, whose
        // mirror spelling also ends in wind.wav, from counting.
        return entry.first.find("wind.wav") != std::string::npos &&
               entry.first.find("my") != std::string::npos;
    }));
    // The redirect to another host is not followed.
    EXPECT_TRUE(std::none_of(asked.begin(), asked.end(), [](const auto& entry) {
        // "invalid" appears only in the host of the elsewhere/ redirect, mirror.invalid.
        return entry.first.find("invalid") != std::string::npos;
    }));
}

TEST_F(MirrorCheckTest, NeverFetchesAWholeFile) {
    bool askedBigFile = false;
    for (const auto& request : mirror().requests()) {
        SCOPED_TRACE(request.method + " " + request.path);
        // Its prefix refuses HEAD and answers GET with the whole file, so the check must stop
        // reading short of all 16 MiB.
        if (request.path == "/mirror/whole/de_big.bsp" && request.method == "GET") {
            askedBigFile = true;
            EXPECT_LT(request.sent, kLargeFile);
        }
        // Only folder indexes are read, and the first byte where HEAD is refused.
        if (request.method == "GET" && !request.path.ends_with('/')) {
            // Every other GET of a file is a one-byte ranged request, so at most 1 byte goes out.
            // GETs of paths ending in '/' read folder indexes and are not bounded.
            EXPECT_LE(request.sent, request.path.starts_with("/mirror/whole/") ? kLargeFile : 1);
        }
    }
    // Keeps the loop from passing when the big file was never asked.
    EXPECT_TRUE(askedBigFile);
}

TEST(MirrorCheckConnectionTest, AsksManyOnFewConnections) {
    if (!mirror().refusal().empty())
        GTEST_SKIP() << mirror().refusal();
    std::vector<MirrorFile> files;
    // Sixty one-byte files, each served with its right size, so each needs exactly one request and
    // gives no finding.
    for (int i = 0; i < 60; ++i) {
        files.push_back({"maps/de_" + std::to_string(i) + ".bsp", 1});
        mirror().serve("reuse/" + files.back().path, 1);
    }
    MirrorOptions options = quickOptions();
    // At most three requests at once.
    options.inFlight = 3;
    const MirrorReport report = checkMirror(mirror().origin() + "/reuse/", files, options);
    EXPECT_FALSE(report.unreachable);
    EXPECT_TRUE(report.findings.empty());
    std::set<int> connections;
    std::size_t asked = 0;
    for (const auto& request : mirror().requests()) {
        if (request.path.starts_with("/reuse/")) {
            ++asked;
            connections.insert(request.clientPort);
        }
    }
    // The server logs each request's path, so 60 logged /reuse/ requests means exactly one per
    // file.
    EXPECT_EQ(asked, files.size());
    // clientPort tells connections apart; fewer ports than requests means connections were reused.
    EXPECT_LE(connections.size(), options.inFlight);
}

TEST(MirrorCheckBoundTest, WhatIsUnansweredWithinTheCheckHasNoAnswer) {
    if (!mirror().refusal().empty())
        GTEST_SKIP() << mirror().refusal();
    mirror().serve("mirror/maps/de_fine.bsp", 100);
    MirrorOptions options = quickOptions();
    // A 30 s answer limit never fires here; only the 1 s bound of the whole check can stop the
    // wait on slow/a.wav, which the server holds for 5 s.
    options.answerLimit = std::chrono::seconds(30);
    options.timeBound = std::chrono::seconds(1);
    // With timePerFile at 0, the expected detail names just the 1 s of timeBound.
    options.timePerFile = std::chrono::milliseconds(0);
    const MirrorReport report = checkMirror(
        mirror().origin() + "/mirror/", {{"maps/de_fine.bsp", 100}, {"slow/a.wav", 1}}, options);
    EXPECT_FALSE(report.unreachable);
    ASSERT_EQ(report.findings.size(), 1u);
    // de_fine.bsp answers in time with its right size, so only the slow file has a finding.
    EXPECT_EQ(report.findings[0].path, "slow/a.wav");
    EXPECT_EQ(report.findings[0].fault, MirrorFault::NoAnswer);
    EXPECT_EQ(report.findings[0].detail, "no answer within the check's 1 s");
}

TEST(MirrorCheckTlsTest, AsksOverHttpsWithTheCertificateChecked) {
    if (!tlsMirror().refusal().empty())
        GTEST_SKIP() << tlsMirror().refusal();
    tlsMirror().serve("cstrike/maps/de_fine.bsp", 100);
    MirrorOptions options = quickOptions();
    // Trusts the self-signed certificate by naming it as the authorities file. The unreachable
    // test's Tls row asks the same server without it and expects MirrorUnreachable::Tls.
    options.authoritiesFile = testing::testCertificate().certificate;
    const MirrorReport report =
        checkMirror(tlsMirror().origin() + "/cstrike/",
                    {{"maps/de_fine.bsp", 100}, {"maps/de_gone.bsp", 100}}, options);
    EXPECT_FALSE(report.unreachable) << report.unreachableDetail;
    ASSERT_EQ(report.findings.size(), 1u);
    // de_fine.bsp is served with its right size and de_gone.bsp not at all, so the one finding is
    // the missing file.
    EXPECT_EQ(report.findings[0].path, "maps/de_gone.bsp");
    EXPECT_EQ(report.findings[0].fault, MirrorFault::Missing);
}

TEST(MirrorCheckUnreachableTest, IsSaidOnceNotPerFile) {
    if (!mirror().refusal().empty() || !tlsMirror().refusal().empty())
        GTEST_SKIP() << mirror().refusal() << tlsMirror().refusal();
    const std::string plain = "127.0.0.1:" + std::to_string(mirror().port()) + "/mirror/";
    const struct {
        std::string base;
        MirrorUnreachable why;
    } table[] = {
        {"http://127.0.0.1:" + std::to_string(testing::freePort()) + "/",
         MirrorUnreachable::NoConnection},
        {"ftp://" + plain, MirrorUnreachable::BadAddress},
        {plain, MirrorUnreachable::BadAddress},
        // Self-signed: no authority of the system's vouches for it.
        {tlsMirror().origin() + "/cstrike/", MirrorUnreachable::Tls},
        // Connections taken, nothing answered.
        {"http://" + plain + "slow/", MirrorUnreachable::NoAnswer},
    };
    MirrorOptions options = quickOptions();
    // One second against the 5 s wait of slow/ makes that row end in NoAnswer.
    options.answerLimit = std::chrono::seconds(1);
    for (const auto& row : table) {
        SCOPED_TRACE(row.base);
        // Three files per row: two that need the mirror and one with a space in its name.
        const MirrorReport report = checkMirror(
            row.base, {{"maps/a.bsp", 1}, {"maps/b.bsp", 1}, {"sound/my wind.wav", 1}}, options);
        EXPECT_EQ(report.unreachable, row.why);
        EXPECT_FALSE(report.unreachableDetail.empty());
        // What needs no mirror is still said.
        ASSERT_EQ(report.findings.size(), 1u);
        // Only the space-named file is reported, since judging it needs no request. The two map
        // files, which could not be asked, get no finding of their own.
        EXPECT_EQ(report.findings[0].fault, MirrorFault::Unrequestable);
    }
}

} // namespace
} // namespace rotaplan::http
