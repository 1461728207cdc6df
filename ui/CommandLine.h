#pragma once

#include "core/settings/SettingsLocation.h"

#include <optional>

namespace rotaplan::ui {

// Answers --help and --version on stdout (exit code 0) and wrong arguments with a short usage on
// stderr (exit code 2), with no display needed. Gives nothing when the windows should open.
// Qt's own options such as -platform pass through for the application object.
std::optional<int> answerCommandLine(int argc, char** argv, const SettingsFiles& settings);

} // namespace rotaplan::ui
