#pragma once

#include "core/maps/MapPlanFiles.h"
#include "ui/PlanPainting.h"
#include "ui/WorkerThread.h"

#include <QAbstractScrollArea>

#include <functional>

namespace rotaplan::ui {

// A map's plan, or its overview with the marks: fitted to the view at first, zoomed with the
// wheel about the point under it, scrolled when larger than the view. The map is read and
// drawn on a thread of its own, so the window never waits for it; asking for another map drops
// the one still being drawn.
class MapPlanView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Pixels along the plan's longer side: finer than a unit for most maps' floors at a zoom of
    // a few times.
    static constexpr int kPlanPixels = 2048;

    explicit MapPlanView(QWidget* parent = nullptr);
    // Waits for the map being read, if any: cancel its folder first where that may take long.
    ~MapPlanView() override;

    // Reads the map with `read` (its failure is shown as the problem) and shows its picture.
    void showMap(std::function<MapPlanFiles()> read);
    // Writes the picture shown as a PNG file, off the window's thread; saved() tells how it
    // went.
    void savePng(const QString& path);

    const PlanPicture& picture() const { return picture_; }
    // View pixels for each of the picture's.
    double scale() const;

Q_SIGNALS:
    // A map asked for is shown, or why it can't be.
    void pictureShown();
    // `error` is empty when the file was written.
    void saved(const QString& path, const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void showPicture(PlanPicture picture);
    double fitScale() const;
    // Where the picture's top left corner lies in the viewport.
    QPointF pictureOrigin() const;
    void updateScrollBars();

    PlanPicture picture_;
    double zoom_ = 1; // over the scale that fits the view
    unsigned generation_ = 0;
    // Last, so that they stop before anything they report to goes.
    WorkerThread drawing_{true};
    WorkerThread saving_{false};
};

} // namespace rotaplan::ui
