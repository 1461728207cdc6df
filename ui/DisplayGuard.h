#pragma once

#include <QtGlobal>

namespace rotaplan::ui {

// Held while the application object is made. Where Qt's platform plugin cannot open the display
// and Qt would abort, the program instead ends with exit code 1 and one line on stderr,
// "rotaplan: cannot open the display (…)"; the plugin's own warnings are kept back until the
// plugin is up, then passed on.
class DisplayGuard {
public:
    DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
    ~DisplayGuard();

private:
    QtMessageHandler previous_;
};

} // namespace rotaplan::ui
