/*
 * Finds the netrc path and judges its trust from the file's mode and owner, writability by others
 * or another owner outranking readability by others.
 */
#include "remote/ftp/NetrcCheck.h"

#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rotaplan::ftp {

NetrcCheck checkNetrc(const std::string& givenPath) {
    NetrcCheck check{givenPath};
    if (check.path.empty()) {
        // HOME first, then the effective user's passwd entry; with neither, the path stays empty
        // and trust stays Used.
        const char* home = std::getenv("HOME");
        if (home == nullptr) {
            const passwd* user = ::getpwuid(::geteuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr)
            return check;
        check.path = std::string(home) + "/.netrc";
    }
    struct stat file {};
    // A file that can't be stat'd, such as a missing one, keeps Used.
    if (::stat(check.path.c_str(), &file) != 0)
        return check;
    if ((file.st_mode & (S_IWGRP | S_IWOTH)) != 0 || file.st_uid != ::geteuid())
        check.trust = NetrcCheck::Trust::WritableByOthers;
    else if ((file.st_mode & (S_IRGRP | S_IROTH)) != 0)
        check.trust = NetrcCheck::Trust::ReadableByOthers;
    return check;
}

} // namespace rotaplan::ftp
