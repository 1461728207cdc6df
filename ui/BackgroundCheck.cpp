#include "ui/BackgroundCheck.h"

#include "core/folders/RemoteAddress.h"
#include "core/folders/StoppableFolder.h"
#include "ui/WaitForWork.h"

#include <exception>
#include <utility>

namespace rotaplan::ui {

BackgroundCheck::BackgroundCheck(std::shared_ptr<const GameFolderOpener> folders)
    : folders_(std::move(folders)) {}

BackgroundCheck::~BackgroundCheck() = default;

void BackgroundCheck::start(const std::string& address) {
    const unsigned generation = ++generation_;
    worker_.post([this, generation, address](const std::atomic<bool>& superseded) {
        // Nobody waits for this check: a connection that needs a password or a trust decision
        // is left unchecked rather than interrupting the user with a question.
        const QuestionsRefused quiet;
        std::shared_ptr<CheckedFolder> result;
        try {
            // Every map a local folder holds; over the network only those the rotation names, as
            // a plain `rotaplan check` reads them, rather than the whole maps folder each time.
            const bool local = !parseRemoteAddress(address);
            StoppableFolder folder(folders_->open(address), superseded);
            CheckReport report = checkFolder({.allMaps = local}, folder);
            FindingMarks marks(report, folder.cycleFileName());
            result = std::make_shared<CheckedFolder>(std::move(report), std::move(marks));
        } catch (const std::exception&) {
            // Called off, or the folder can't be opened: no marks; the commands say what is
            // wrong with it.
        }
        if (superseded)
            return;
        QMetaObject::invokeMethod(
            this, [this, generation, result = std::move(result)] { show(generation, result); },
            Qt::QueuedConnection);
    });
}

void BackgroundCheck::clear() {
    ++generation_;
    worker_.post([](const std::atomic<bool>&) {});
    last_.reset();
    Q_EMIT checked();
}

void BackgroundCheck::stopBeforeCommand(const std::string& address) {
    ++generation_;
    bool local = true;
    try {
        local = !parseRemoteAddress(address);
    } catch (const std::exception&) {
        // Not a folder the check could have opened.
    }
    if (local)
        worker_.stopAndWait();
    else
        worker_.post([](const std::atomic<bool>&) {});
}

void BackgroundCheck::show(unsigned generation, std::shared_ptr<const CheckedFolder> result) {
    if (generation != generation_)
        return;
    last_ = std::move(result);
    Q_EMIT checked();
}

} // namespace rotaplan::ui
