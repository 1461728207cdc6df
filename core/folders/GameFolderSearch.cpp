/*
 * Builds the list of places where the game folder usually lies under a home folder and picks the
 * first that passes the game folder check. Library folders come from each Steam root's
 * libraryfolders.vdf, split into tokens by VdfTokens; steamLibraryFolders keeps a stack of
 * enclosing keys to pick out the library paths. Candidates are normalised and de-duplicated in
 * order, and findGameFolder opens each as a LocalGameFolder until one passes.
 */
#include "core/folders/GameFolderSearch.h"

#include "core/folders/GameFiles.h"
#include "core/folders/LocalGameFolder.h"
#include "fs/AccessError.h"
#include "fs/AsciiCase.h"
#include "fs/FileIo.h"
#include "fs/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace rotaplan {

namespace {

namespace stdfs = std::filesystem;

// A library list is a few hundred bytes; anything far larger is no list worth reading.
constexpr std::uintmax_t kLargestLibraryList = 1 << 20;

// The first two roots are also tried directly; all three are read for library lists, and the third
// comes last among the fixed places.
const char* const kSteamRoots[] = {".steam/steam", ".local/share/Steam", "Steam"};
const char* const kHalfLifeInLibrary = "steamapps/common/Half-Life";

// The tokens of Valve's key-value text: quoted or bare strings, braces, and "//" comments.
class VdfTokens {
public:
    enum class Kind { Text, Open, Close, End };

    explicit VdfTokens(std::string_view text) : text_(text) {}

    Kind next(std::string& value) {
        for (;;) {
            // Whitespace and whole "//" comments are skipped in turn until neither comes next.
            while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            if (text_.substr(pos_, 2) != "//")
                break;
            // With no newline, find gives npos and the clamp ends the text there.
            pos_ = std::min(text_.size(), text_.find('\n', pos_));
        }
        if (pos_ == text_.size())
            return Kind::End;
        const char c = text_[pos_];
        if (c == '{' || c == '}') {
            ++pos_;
            return c == '{' ? Kind::Open : Kind::Close;
        }
        // Cleared only for a text token; for a brace, value keeps its last content.
        value.clear();
        if (c == '"')
            readQuoted(value);
        else
            readBare(value);
        return Kind::Text;
    }

private:
    // Steam writes a backslash of a path as "\\".
    void readQuoted(std::string& value) {
        for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_) {
            if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
                // A backslash takes the next character: n and t become a newline and a tab, and
                // any other character stands for itself, so "\\\\" gives one backslash; a
                // backslash at the text's very end is kept as it is.
                const char escaped = text_[++pos_];
                value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            } else {
                value += text_[pos_];
            }
        }
        // Past the closing quote, when the text has one.
        pos_ = std::min(text_.size(), pos_ + 1);
    }

    void readBare(std::string& value) {
        // A bare token ends at whitespace, a quote or a brace, so "a{" reads as "a" and then Open.
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
               text_[pos_] != '"' && text_[pos_] != '{' && text_[pos_] != '}')
            value += text_[pos_++];
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Empty text is not a number, so an empty key never counts as a library index.
bool isNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Gives empty text when the list is missing, too large or unreadable, and that yields no folders.
std::string libraryListOf(const stdfs::path& steamRoot) {
    const stdfs::path list = steamRoot / "steamapps" / "libraryfolders.vdf";
    std::error_code error;
    const std::uintmax_t size = stdfs::file_size(list, error);
    // The size is checked before anything is read, so a huge file is never loaded.
    if (error || size > kLargestLibraryList)
        return {};
    try {
        return fs::readWholeFile(list.string());
    } catch (const AccessError&) {
        return {};
    }
}

} // namespace

// Text tokens alternate between key and value; a brace opens an object named by the pending key
// and resets the pairing.
std::vector<std::string> steamLibraryFolders(std::string_view vdf) {
    VdfTokens tokens(vdf);
    std::vector<std::string> folders;
    // The keys of the objects the reader is in, outermost first.
    std::vector<std::string> within;
    std::string key;
    std::string value;
    bool keyRead = false;
    for (VdfTokens::Kind kind; (kind = tokens.next(value)) != VdfTokens::Kind::End;) {
        if (kind == VdfTokens::Kind::Open) {
            // A brace with no key before it is still pushed, as an empty name, so the depth stays
            // right.
            within.push_back(keyRead ? key : std::string());
            keyRead = false;
        } else if (kind == VdfTokens::Kind::Close) {
            // A stray closing brace ends the parse and keeps the folders found so far.
            if (within.empty())
                break;
            within.pop_back();
            keyRead = false;
        } else if (!keyRead) {
            key = value;
            keyRead = true;
        } else {
            keyRead = false;
            // Only values under a top-level "libraryfolders" key, in any letter case, are used.
            if (within.empty() || !fs::equalIgnoringAsciiCase(within[0], "libraryfolders") ||
                value.empty())
                continue;
            // For libraryfolders { "1" "/mnt/a" } the value sits at depth 1 under a number; for
            // libraryfolders { "0" { "path" "/mnt/b" } } it sits at depth 2 with key "path"; both
            // are kept.
            const bool olderLayout = within.size() == 1 && isNumber(key);
            const bool library = within.size() == 2 && isNumber(within[1]) &&
                                 fs::equalIgnoringAsciiCase(key, "path");
            if (olderLayout || library)
                folders.push_back(value);
        }
    }
    return folders;
}

std::vector<std::string> likelyGameFolders(const std::string& home) {
    if (home.empty())
        return {};
    const stdfs::path base(home);
    std::vector<stdfs::path> candidates;
    for (const char* root : {kSteamRoots[0], kSteamRoots[1]})
        candidates.push_back(base / root / kHalfLifeInLibrary / kGameFolder);
    for (const char* root : kSteamRoots) {
        for (const std::string& library : steamLibraryFolders(libraryListOf(base / root))) {
            // A relative path would be taken from the current folder, whatever that is.
            if (stdfs::path(library).is_absolute())
                candidates.push_back(stdfs::path(library) / kHalfLifeInLibrary / kGameFolder);
        }
    }
    // The dedicated server's places come after every Steam library.
    candidates.push_back(base / "hlds" / kGameFolder);
    candidates.push_back(base / kSteamRoots[2] / kHalfLifeInLibrary / kGameFolder);

    std::vector<std::string> folders;
    for (const stdfs::path& candidate : candidates) {
        // Normalising makes "a/./b" equal "a/b"; a library that is also a Steam root keeps only
        // its first, earlier place.
        std::string folder = candidate.lexically_normal().string();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return folders;
}

std::string findGameFolder(const std::string& home) {
    for (const std::string& folder : likelyGameFolders(home)) {
        // Each check touches the disk, so candidates after the first match are never probed.
        LocalGameFolder candidate(folder);
        if (isGameFolder(candidate))
            return folder;
    }
    return {};
}

} // namespace rotaplan
