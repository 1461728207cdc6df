#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

class TForm1;

namespace rotaplan::testing {

// How the test answers what choosing a folder on another machine asks.
struct Answers {
    // The answer to a server's unknown key or certificate.
    bool trust = false;
    // Typed into a password dialog; nothing presses "Отмена".
    std::optional<QString> password = {};
};

// What showed while a command ran: each box and dialog as "title|text", and the progress boxes.
struct Shown {
    std::vector<QString> boxes;
    int progressBoxes = 0;
};

// Types the address into the main window's folder dialog and presses "Ок" as a user does,
// answering trust boxes and password dialogs, closing message boxes with OK, and letting progress
// boxes run their course. The dialog is closed with "Отмена" when the choice left it open.
Shown chooseFolder(TForm1& form, const std::string& address, const Answers& answers = {});

} // namespace rotaplan::testing
