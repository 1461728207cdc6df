/*
 * Reads and writes the remembered game folder as the key `path` in section `SETTINGS`, going
 * through the profile-text functions so that every other line of the file is kept. Reading treats
 * a missing file as no folder, and turns every other failure into one AccessError that names the
 * absolute path. Writing reads any existing text first, sets the key in it and then replaces the
 * whole file. The overload taking SettingsFiles first creates the configuration folder when the
 * user's file lies in one, then goes through the same path.
 */
#include "core/settings/Settings.h"

#include "core/settings/ProfileText.h"
#include "fs/AccessError.h"
#include "fs/FileIo.h"
#include "fs/FileSystem.h"

#include <filesystem>
#include <system_error>

namespace rotaplan {

namespace {

constexpr const char* kSection = "SETTINGS";
constexpr const char* kKey = "path";

} // namespace

std::string settingsFilePath(const std::string& executablePath) {
    // folderPart keeps the trailing separator, so "/opt/rp/rp" gives "/opt/rp/settings.ini".
    return fs::folderPart(executablePath) + "settings.ini";
}

std::string readRememberedFolder(const std::string& settingsPath) {
    auto failure = [&](const std::string& reason) {
        return AccessError("Cannot read settings file '" + fs::absolutePath(settingsPath) +
                           "': " + reason);
    };
    std::string text;
    try {
        text = fs::readWholeFile(settingsPath);
    } catch (const fs::OpenError& error) {
        // A missing file is not an error: no folder has been remembered yet, so the result is
        // empty.
        if (error.fileMissing())
            return {};
        throw failure(fs::systemErrorText(error.code()));
    } catch (const AccessError& error) {
        throw failure(error.what());
    }
    std::string folder = findProfileValue(text, kSection, kKey).value_or("");
    // findProfileValue returns a value of any length. One above kProfileValueLimit is rejected
    // rather than cut, because a shortened path names another folder.
    if (folder.size() > kProfileValueLimit)
        throw failure("its " + std::string(kKey) + " is longer than " +
                      std::to_string(kProfileValueLimit) + " bytes");
    return folder;
}

void writeRememberedFolder(const std::string& settingsPath, const std::string& folder) {
    const std::string failure = "Unable to write to " + fs::absolutePath(settingsPath);
    std::string text;
    // With no file, text stays empty and setProfileValue adds the section at the end, so the new
    // file holds only that section and key.
    if (fs::isFile(settingsPath)) {
        try {
            text = fs::readWholeFile(settingsPath);
        } catch (const AccessError&) {
            // Writing over a file that cannot be read would lose what it holds.
            throw AccessError(failure);
        }
    }
    auto updated = setProfileValue(text, kSection, kKey, folder);
    // setProfileValue gives nothing for a folder with a line break or NUL in it, or one longer
    // than kProfileValueLimit.
    if (!updated)
        throw AccessError(failure);
    try {
        fs::replaceFile(settingsPath, *updated);
    } catch (const AccessError&) {
        throw AccessError(failure);
    }
}

void writeRememberedFolder(const SettingsFiles& files, const std::string& folder) {
    if (files.own.empty())
        throw AccessError("Unable to write the settings: no home folder is known");
    if (files.inConfigFolder()) {
        // A folder that cannot be made shows as the write's own failure, naming the file.
        std::error_code ignored;
        // The error is dropped on purpose. An existing folder is no failure, and any real failure
        // surfaces when the write below reports the file.
        std::filesystem::create_directories(std::filesystem::path(files.own).parent_path(),
                                            ignored);
    }
    writeRememberedFolder(files.own, folder);
}

} // namespace rotaplan
