#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace rotaplan {
class Session;
}

namespace rotaplan::ui {

class BackgroundCheck;

// Every finding of the last check, as the check prints it, by file and line. Activating one
// selects the rotation's entry or the map it is about; "Исправить" makes the fixes that have one
// answer in the rotation's list, which the user then saves as usual.
class FindingsWindow : public QWidget {
    Q_OBJECT

public:
    FindingsWindow(Session& session, const BackgroundCheck& check, QWidget* parent);

    // Shows the last check's findings.
    void refresh();

    QListWidget* Findings;
    QPushButton* FixButton;

private:
    void activate(int row);
    void fix();

    Session& session_;
    const BackgroundCheck& check_;
};

} // namespace rotaplan::ui
