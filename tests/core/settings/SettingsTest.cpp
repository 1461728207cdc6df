/*
 * Tests the settings file that remembers one folder, at two levels: findProfileValue and
 * setProfileValue work on INI text in memory, while readRememberedFolder and writeRememberedFolder
 * read and write the file on disk. The table cases run each text through both levels, so the two
 * are held to the same results. Other tests cover round trips, the file's place beside the
 * executable, and the 2047-byte limit on the stored path. They also cover the error messages for
 * missing, unreadable, held-open and unwritable files.
 */
#include "core/settings/Settings.h"
#include "core/settings/ProfileText.h"
#include "fs/AccessError.h"
#include "fs/FileSystem.h"
#include "tests/support/CoreTestHelpers.h"
#include "tests/support/FileHeldOpen.h"
#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rotaplan {
namespace {

namespace stdfs = std::filesystem;
using testing::FileHeldOpen;
using testing::HeldFor;
using testing::kHeldByAnother;
using testing::readBytes;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::writeBytes;

using namespace std::string_literals;

using testing::thrownMessage;

// --- Reading hand-edited files ---

struct ReadCase {
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char* name;
    std::string text;
    // Expected path under SETTINGS; nullopt means not found, which readRememberedFolder reports as
    // an empty string.
    std::optional<std::string> value;
};

// Section and key names match without regard to case, with blanks trimmed. One pair of matching
// quotes is stripped, and the first matching key wins. Lines starting with ; or # are skipped, and
// so are lines without =. A byte order mark counts only before the first line. For example, in
// KeyOfAnotherSectionIgnored only the path under [SETTINGS] is found, giving v.
const ReadCase kReadCases[] = {
    {"Plain", "[SETTINGS]\npath=/srv/hlds/cstrike\n", "/srv/hlds/cstrike"},
    {"CrLfLines", "[SETTINGS]\r\npath=C:\\Games\\cstrike\r\n", "C:\\Games\\cstrike"},
    {"CrLines", "[SETTINGS]\rpath=v\r", "v"},
    {"NoBreakAtTheEnd", "[SETTINGS]\npath=v", "v"},
    {"NamesWithoutRegardToCase", "[settings]\nPATH=v\n", "v"},
    {"BlanksAroundNamesAndValues", "  [ SETTINGS ]  \n \t path \t=\t  v w \t\n", "v w"},
    {"DoubleQuotesRemoved", "[SETTINGS]\npath=\"  v  \"\n", "  v  "},
    {"SingleQuotesRemoved", "[SETTINGS]\npath='v'\n", "v"},
    {"OnlyOnePairOfQuotesRemoved", "[SETTINGS]\npath=\"\"v\"\"\n", "\"v\""},
    {"UnmatchedQuotesKept", "[SETTINGS]\npath=\"v'\n", "\"v'"},
    {"LoneQuoteKept", "[SETTINGS]\npath=\"\n", "\""},
    {"EqualsSignInTheValue", "[SETTINGS]\npath=a=b\n", "a=b"},
    {"EmptyValue", "[SETTINGS]\npath=\n", ""},
    {"FirstKeyWins", "[SETTINGS]\npath=first\nPath=second\n", "first"},
    {"SemicolonCommentIgnored", "; path=x\n[SETTINGS]\n;path=c\npath=v\n", "v"},
    {"HashCommentIgnored", "[SETTINGS]\n  # path=c\npath=v\n", "v"},
    {"KeyOfAnotherSectionIgnored", "[OTHER]\npath=o\n[SETTINGS]\nx=1\npath=v\n[LAST]\npath=l\n",
     "v"},
    {"KeyAfterTheSectionIgnored", "[SETTINGS]\nx=1\n[OTHER]\npath=o\n", std::nullopt},
    {"KeyBeforeAnySectionIgnored", "path=g\n[SETTINGS]\n", std::nullopt},
    {"MissingKey", "[SETTINGS]\npathx=1\nmypath=2\n", std::nullopt},
    {"MissingSection", "[SETTINGSX]\npath=v\n", std::nullopt},
    {"EmptyFile", "", std::nullopt},
    {"LineWithoutEqualsIgnored", "[SETTINGS]\npath\npath=v\n", "v"},
    {"HighBytesKept", "[SETTINGS]\npath=/srv/\xCF\xF0\xE8/cstrike\n", "/srv/\xCF\xF0\xE8/cstrike"},
    {"ByteOrderMarkBeforeTheSection", "\xEF\xBB\xBF[SETTINGS]\r\npath=v\r\n", "v"},
    {"ByteOrderMarkOnlyAtTheStart", "\n\xEF\xBB\xBF[SETTINGS]\npath=v\n", std::nullopt},
    {"ValueAtTheLimit", "[SETTINGS]\npath=" + std::string(2047, 'y'), std::string(2047, 'y')},
};

TEST(ReadProfile, FollowsThePrivateProfileRules) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findProfileValue(c.text, "SETTINGS", "path"), c.value);

        // A fresh folder for each case, so no earlier case's file is read.
        TempDir dir;
        writeBytes(dir.file("settings.ini"), c.text);
        EXPECT_EQ(readRememberedFolder(dir.file("settings.ini")), c.value.value_or(""));
    }
}

// --- Writing: every other byte stays ---

struct WriteCase {
    const char* name;
    // Empty means no file exists before the write, which makes NewFile create one.
    std::string before;
    std::string value;
    // The whole expected file, byte for byte, so any change beyond the path line fails.
    std::string after;
};

// An existing key's whole line is rewritten as path=value, dropping its blanks and old quotes but
// keeping its break. A missing key goes after the section's last non-blank line. A missing section
// goes at the end, after a break is added to an unterminated last line. New lines take the file's
// own break, such as CR in CrOnlyFile, and take NEW_BREAK when there is none to copy. Values with
// blanks at an end, or already in quotes, are wrapped in double quotes.
const WriteCase kWriteCases[] = {
    {"NewFile", "", "/srv/cstrike", "[SETTINGS]" NEW_BREAK "path=/srv/cstrike" NEW_BREAK},
    {"ValueReplacedInPlace", "[SETTINGS]\npath=/old/cstrike\n", "/new/cstrike",
     "[SETTINGS]\npath=/new/cstrike\n"},
    {"HandEditedFileKeepsEverythingElse",
     "; my notes\r\n[Window]\r\nleft=10\r\n\r\n[settings]\r\n  PATH = \"/old\" \r\nother=1\r\n"
     "[Z]\r\nk=v",
     "/new/cstrike",
     "; my notes\r\n[Window]\r\nleft=10\r\n\r\n[settings]\r\npath=/new/cstrike\r\nother=1\r\n"
     "[Z]\r\nk=v"},
    {"FirstOfTwoKeysReplaced", "[SETTINGS]\npath=a\npath=b\n", "c", "[SETTINGS]\npath=c\npath=b\n"},
    {"KeyAddedAfterTheSectionsLastLine", "[SETTINGS]\nx=1\n\n[B]\nk=2\n", "v",
     "[SETTINGS]\nx=1\npath=v\n\n[B]\nk=2\n"},
    {"KeyAddedToAnEmptySection", "[A]\n[SETTINGS]\n[B]\n", "v", "[A]\n[SETTINGS]\npath=v\n[B]\n"},
    {"KeyAddedToASectionEndingTheFile", "[SETTINGS]", "v",
     "[SETTINGS]" NEW_BREAK "path=v" NEW_BREAK},
    {"KeyAddedWithTheFilesLineBreaks", "[SETTINGS]\r\nx=1\r\n", "v",
     "[SETTINGS]\r\nx=1\r\npath=v\r\n"},
    {"SectionAddedAtTheEnd", "[A]\r\nk=1\r\n", "v", "[A]\r\nk=1\r\n[SETTINGS]\r\npath=v\r\n"},
    {"SectionAddedAfterALastLineWithoutBreak", "[A]\nk=1", "v", "[A]\nk=1\n[SETTINGS]\npath=v\n"},
    {"CrOnlyFile", "[A]\rk=1\r", "v", "[A]\rk=1\r[SETTINGS]\rpath=v\r"},
    {"ValueWithBlanksQuoted", "", " v ", "[SETTINGS]" NEW_BREAK "path=\" v \"" NEW_BREAK},
    {"ValueInQuotesQuotedAgain", "", "'v'", "[SETTINGS]" NEW_BREAK "path=\"'v'\"" NEW_BREAK},
    {"EmptyValue", "[SETTINGS]\npath=x\n", "", "[SETTINGS]\npath=\n"},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF[SETTINGS]\r\npath=/old\r\n", "/new",
     "\xEF\xBB\xBF[SETTINGS]\r\npath=/new\r\n"},
    {"ByteOrderMarkKeptBeforeAnotherSection", "\xEF\xBB\xBF[A]\nk=1\n", "v",
     "\xEF\xBB\xBF[A]\nk=1\n[SETTINGS]\npath=v\n"},
};

TEST(WriteProfile, ChangesOnlyThePathLine) {
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setProfileValue(c.before, "SETTINGS", "path", c.value), c.after);

        TempDir dir;
        const std::string settings = dir.file("settings.ini");
        if (!c.before.empty())
            writeBytes(settings, c.before);
        writeRememberedFolder(settings, c.value);
        EXPECT_EQ(readBytes(settings), c.after);
        // Reading back must give the value unchanged, which checks the quoting in the blank and
        // quote cases.
        EXPECT_EQ(readRememberedFolder(settings), c.value);
    }
}

TEST(Settings, WhatTheToolWroteReadsBackUnchanged) {
    TempDir dir;
    const std::string settings = dir.file("settings.ini");
    writeBytes(settings, "[a]\nk=1\n");
    // These values need quoting or hold characters the parser treats specially: blanks at the
    // ends, quotes, =, ;, # and brackets. The list also has high bytes and lengths at the limit.
    const std::string values[] = {
        "/srv/hlds/cstrike",
        "C:\\Program Files\\Valve\\cstrike",
        "relative/cstrike",
        "",
        " leading",
        "trailing\t",
        "\"quoted\"",
        "'single'",
        "\"half",
        "a=b;c#d[e]",
        "\xCF\xF0\xE8\xE2\xE5\xF2 \xC3\xA9",
        std::string(2047, 'p'),
        " " + std::string(2044, 'p'),
    };
    for (const std::string& value : values) {
        writeRememberedFolder(settings, value);
        EXPECT_EQ(readRememberedFolder(settings), value) << value;
    }
    // Repeated writes leave the other section's key alone.
    EXPECT_EQ(findProfileValue(readBytes(settings), "a", "k"), "1");
}

TEST(Settings, TheFileLiesBesideTheExecutable) {
    EXPECT_EQ(settingsFilePath("/opt/rotaplan/bin/rotaplan"), "/opt/rotaplan/bin/settings.ini");
    EXPECT_EQ(settingsFilePath("/rotaplan"), "/settings.ini");
    // Only the last path component is replaced; a bare name gives a bare settings.ini.
    EXPECT_EQ(settingsFilePath("rotaplan"), "settings.ini");
}

TEST(Settings, AMissingFileReadsEmptyAndAFileThatCannotBeReadIsAnErrorNamingIt) {
    TempDir dir;
    EXPECT_EQ(readRememberedFolder(dir.file("missing.ini")), "");
    EXPECT_EQ(readRememberedFolder(dir.file("gone/settings.ini")), "");
    // A missing file, a missing folder and an empty path all mean nothing is remembered.
    EXPECT_EQ(readRememberedFolder(""), "");

    const std::string folder = dir.file("folder.ini");
    // A folder at the settings path exists but cannot be read as a file, so unlike a missing file
    // it throws. The message must go on past the colon with a reason.
    stdfs::create_directory(folder);
    const std::string message = thrownMessage([&] { readRememberedFolder(folder); });
    EXPECT_TRUE(message.starts_with("Cannot read settings file '" + folder + "': ")) << message;
    EXPECT_GT(message.size(), ("Cannot read settings file '" + folder + "': ").size());

    const std::string locked = dir.file("locked.ini");
    writeBytes(locked, "[SETTINGS]\npath=v\n");
    // With another holder writing the file, the read fails with the text for kHeldByAnother.
    FileHeldOpen other(locked, HeldFor::Writing);
    EXPECT_EQ(thrownMessage([&] { readRememberedFolder(locked); }),
              "Cannot read settings file '" + locked + "': " + fs::systemErrorText(kHeldByAnother));
}

// Cut to the limit, the path would name another folder.
TEST(Settings, AFolderLongerThanASettingHoldsIsAnErrorNamingTheFile) {
    TempDir dir;
    const std::string settings = dir.file("settings.ini");
    const std::string longPath = "/srv/" + std::string(2050, 'x');
    writeBytes(settings, "[SETTINGS]\npath=" + longPath + "\n");
    // The parser has no limit and returns all 2055 bytes; only readRememberedFolder rejects them.
    EXPECT_EQ(findProfileValue(readBytes(settings), "SETTINGS", "path"), longPath);
    EXPECT_EQ(thrownMessage([&] { readRememberedFolder(settings); }),
              "Cannot read settings file '" + settings + "': its path is longer than 2047 bytes");
}

TEST(Settings, AWriteThatFailsNamesTheFullPath) {
    TempDir dir;
    // Working from the temp folder lets the relative name settings.ini be checked against the full
    // path the message must show.
    ScopedCurrentDir here(dir.str());
    const std::string failure = "Unable to write to " + dir.file("settings.ini");

    // A value that cannot be stored so as to read back the same.
    EXPECT_EQ(thrownMessage([] { writeRememberedFolder("settings.ini", "a\nb"); }), failure);
    EXPECT_EQ(thrownMessage([] { writeRememberedFolder("settings.ini", "a\rb"); }), failure);
    // 2048 bytes is one past the 2047-byte limit.
    EXPECT_EQ(thrownMessage([] { writeRememberedFolder("settings.ini", std::string(2048, 'x')); }),
              failure);
    // A blank plus 2046 bytes is 2047, within the limit bare, but the leading blank forces quotes.
    // That makes 2049 written bytes, so it fails. The round trip's blank plus 2044 comes to 2047
    // once quoted.
    EXPECT_EQ(
        thrownMessage([] { writeRememberedFolder("settings.ini", " " + std::string(2046, 'x')); }),
        failure);
    // No rejected value left a file behind.
    EXPECT_FALSE(stdfs::exists("settings.ini"));

    // A settings file that is a folder.
    stdfs::create_directory("settings.ini");
    EXPECT_EQ(thrownMessage([] { writeRememberedFolder("settings.ini", "/srv/cstrike"); }),
              failure);
    // Nothing was put inside the folder standing at the settings path.
    EXPECT_TRUE(stdfs::is_empty("settings.ini"));

    // A folder that is missing.
    EXPECT_EQ(thrownMessage([] { writeRememberedFolder("gone/settings.ini", "/srv/cstrike"); }),
              "Unable to write to " + dir.file("gone/settings.ini"));
}

TEST(Settings, AFileThatCannotBeReadIsNotWrittenOver) {
    TempDir dir;
    const std::string settings = dir.file("settings.ini");
    const std::string before = "[SETTINGS]\npath=/old/cstrike\n[keep]\nme=1\n";
    writeBytes(settings, before);
    {
        FileHeldOpen other(settings, HeldFor::Writing);
        // A file held for writing cannot be read, and the write then fails instead of replacing
        // content it could not see.
        EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(settings, "/new/cstrike"); }),
                  "Unable to write to " + settings);
    }
    EXPECT_EQ(readBytes(settings), before);
    {
        // Held only for reading, the write still fails and the bytes stay.
        FileHeldOpen other(settings, HeldFor::Reading);
        EXPECT_EQ(thrownMessage([&] { writeRememberedFolder(settings, "/new/cstrike"); }),
                  "Unable to write to " + settings);
    }
    EXPECT_EQ(readBytes(settings), before);
}

} // namespace
} // namespace rotaplan
