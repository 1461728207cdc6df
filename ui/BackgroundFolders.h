#pragma once

#include "core/folders/GameFolder.h"

#include <memory>
#include <string>

namespace rotaplan::ui {

// Opens game folders on other machines so that every call into them runs off the window's
// thread, with waitForWork's progress box and cancel; a local folder, and any folder opened on
// a thread of its own, is opened as it is.
class BackgroundFolderOpener : public GameFolderOpener {
public:
    explicit BackgroundFolderOpener(std::shared_ptr<const GameFolderOpener> opener)
        : opener_(std::move(opener)) {}

    std::unique_ptr<GameFolder> open(const std::string& address) const override;
    // The opener below, whose folders are used on the thread that calls them.
    const std::shared_ptr<const GameFolderOpener>& direct() const { return opener_; }

private:
    // Shared with a connection still being made after the user gave up waiting for it.
    std::shared_ptr<const GameFolderOpener> opener_;
};

} // namespace rotaplan::ui
