/*
 * Collects the places a folder tree starts from: the desktop, the home folder and the drives. The
 * drives begin with "/" and add each mounted volume that is valid, ready, a real directory and not
 * on a kernel or container file system.
 */
#include "ui/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <array>

namespace rotaplan::ui {

namespace {

// Paths are kept as bytes, in the encoding Qt uses for local file names.
std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The name shown is the last part of the path.
Place place(const QString& path) { return {pathBytes(QDir(path).dirName()), pathBytes(path)}; }

// Kernel and container file systems hold no folders a user keeps files in.
bool isPseudoFileSystem(const QByteArray& type) {
    static constexpr std::array<const char*, 23> pseudo = {
        "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",     "nsfs",        "overlay",  "proc",     "pstore",  "ramfs",
        "securityfs", "squashfs",    "sysfs",    "tmpfs",    "tracefs"};
    return std::any_of(pseudo.begin(), pseudo.end(),
                       [&type](const char* name) { return type == name; });
}

} // namespace

FolderRoots systemFolderRoots() {
    const QString home = QDir::homePath();
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A desktop location that is empty or not a directory falls back to the home folder.
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir())
        desktop = home;

    FolderRoots roots{place(desktop), place(home), {{"/", "/"}}};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string path = pathBytes(volume.rootPath());
        // Because "/" is seeded and each new path is checked against the list, the root volume and
        // any repeated mount point appear only once.
        const bool listed = std::any_of(roots.drives.begin(), roots.drives.end(),
                                        [&path](const Place& drive) { return drive.path == path; });
        if (listed || !volume.isValid() || !volume.isReady() ||
            isPseudoFileSystem(volume.fileSystemType()) || !QFileInfo(volume.rootPath()).isDir())
            continue;
        // Volumes are shown under their display name, not their path.
        roots.drives.push_back({pathBytes(volume.displayName()), path});
    }
    return roots;
}

} // namespace rotaplan::ui
