#pragma once

#include "core/check/MapInfo.h"
#include "core/folders/GameFolder.h"
#include "ui/WorkerThread.h"

#include <QWidget>

#include <memory>
#include <string>

class QPushButton;
class QTextBrowser;

namespace rotaplan::ui {

class MapPlanView;

// "Сведения о карте": a map's facts beside its plan. The map is read on a thread of its own,
// through a folder of its own (a remote one is a connection of its own), so the window never
// waits and never shares a connection with the main window's commands; asking for another map
// drops the one still waiting, and closing the window cuts the read short.
class MapFactsWindow : public QWidget {
    Q_OBJECT

public:
    // `folders` opens the folders maps are read from, on the reading thread; it outlives the
    // window.
    MapFactsWindow(const GameFolderOpener& folders, QWidget* parent);
    ~MapFactsWindow() override;

    // The map `name` of the game folder `address`, as the lists name it.
    void showMap(const std::string& address, const std::string& name);

    // The facts shown; null before the first and when the map can't be read.
    const MapInfo* info() const { return info_.get(); }
    QTextBrowser* factsView() const { return facts_; }
    MapPlanView* planView() const { return plan_; }
    QPushButton* saveButton() const { return save_; }

Q_SIGNALS:
    // A map asked for is shown, or why it can't be.
    void factsShown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Reader;

    void showFacts(std::shared_ptr<const MapInfo> info, const QString& problem);
    void saveClick();

    QTextBrowser* facts_;
    MapPlanView* plan_;
    QPushButton* save_;
    std::shared_ptr<const MapInfo> info_;
    unsigned generation_ = 0;
    std::shared_ptr<Reader> reader_;
    // Last, so that it stops before anything it reports to goes.
    WorkerThread reading_{true};
};

} // namespace rotaplan::ui
