#pragma once

#include <QString>

#include <string_view>

namespace rotaplan {
struct CommandResult;
}

namespace rotaplan::ui {

// What the windows say of how a command ended: nothing when it was done.
QString commandText(const CommandResult& result);

// The question whether to put back the content `file` had before a save of it was interrupted.
QString interruptedSaveText(std::string_view file);

} // namespace rotaplan::ui
