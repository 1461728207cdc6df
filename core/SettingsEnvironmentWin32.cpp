#include "SettingsLocation.h"

#include "FileSystem.h"

namespace rotaplan {

// Windows keeps the file beside the executable, as the program always has there.
SettingsEnvironment currentSettingsEnvironment() {
    return {fs::executablePath(), std::nullopt, {}, [](const std::string&) { return true; }};
}

} // namespace rotaplan
