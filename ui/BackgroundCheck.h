#pragma once

#include "core/check/FindingMarks.h"
#include "core/check/FolderCheck.h"
#include "core/folders/GameFolder.h"
#include "ui/WorkerThread.h"

#include <QObject>

#include <memory>
#include <string>

namespace rotaplan::ui {

// A check of a game folder, with its findings by the entries they are about.
struct CheckedFolder {
    CheckReport report;
    FindingMarks marks;
};

// Checks the game folder on a thread of its own, as `rotaplan-cli check --all-maps` does (without
// --all-maps for a folder on another machine), so that the window never waits for it. A newer check
// supersedes one still running, whose result is then never shown.
class BackgroundCheck : public QObject {
    Q_OBJECT

public:
    // The check opens a folder object of its own with `folders`, which must open folders on any
    // thread: it never shares one with the window, whose calls may be under way.
    explicit BackgroundCheck(std::shared_ptr<const GameFolderOpener> folders);
    ~BackgroundCheck() override;

    // Checks the folder at the address, superseding the check before.
    void start(const std::string& address);
    // Calls off a running check and forgets the last result: there is no folder to check.
    void clear();
    // Calls off a running check before a command of the window runs. On a folder of this
    // machine it also waits for the check's call under way to end, at most one read: a read
    // holds its file against a save by this very program as by another.
    void stopBeforeCommand(const std::string& address);

    // The last check that ended; nothing before the first or after `clear`.
    const std::shared_ptr<const CheckedFolder>& last() const { return last_; }

Q_SIGNALS:
    // A check ended, or its result was cleared.
    void checked();

private:
    void show(unsigned generation, std::shared_ptr<const CheckedFolder> result);

    std::shared_ptr<const GameFolderOpener> folders_;
    std::shared_ptr<const CheckedFolder> last_;
    unsigned generation_ = 0;
    // Last: stopped first, so that no job outlives what it uses.
    WorkerThread worker_{true};
};

} // namespace rotaplan::ui
