/*
 * Tests MapPlanView on a de_plan.bsp written from planTestMap's geometry: the fitted picture and
 * its colours at world points, wheel zoom and its limits, PNG saving, a newer map replacing a read
 * in progress, an overview image and read failures. A read is passed in as a function that returns
 * MapPlanFiles; showAndWait hands one to showMap and waits for pictureShown. An exception thrown
 * by that function ends up as the picture's problem text.
 */
#include "ui/MapPlanView.h"

#include "core/folders/LocalGameFolder.h"
#include "tests/support/SamplePlanMaps.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <stdexcept>

namespace rotaplan::testing {
namespace {

using ui::MapPlanView;

class MapPlanViewTest : public ::testing::Test {
protected:
    MapPlanViewTest() {
        std::filesystem::create_directories(dir.path() / "cstrike" / "maps");
        // The overviews folder is made empty here; only the overview test puts files in it.
        std::filesystem::create_directories(dir.path() / "cstrike" / "overviews");
        writeBytes(dir.file("cstrike/maps/de_plan.bsp"), mapGeometryBytes(planTestMap()));
        view.resize(600, 400);
        view.show();
    }

    // Each call gives a new function that captures the folder path by value and opens its own
    // LocalGameFolder when run, so it does not depend on the fixture while the view reads.
    std::function<MapPlanFiles()> reader() {
        return [gameFolder = dir.file("cstrike")] {
            LocalGameFolder folder(gameFolder);
            return readMapPlanFiles(folder, "cstrike/maps/de_plan.bsp", "de_plan");
        };
    }

    void showAndWait(std::function<MapPlanFiles()> read) {
        // The spy exists before showMap, so a signal emitted quickly is not missed.
        QSignalSpy shown(&view, &MapPlanView::pictureShown);
        view.showMap(std::move(read));
        ASSERT_TRUE(shown.wait(10'000));
    }

    // The picture's colour at a point of the world, for a plan.
    QColor planColourAt(PlanPoint point) const {
        const ui::PlanPicture& picture = view.picture();
        const QRectF& world = picture.world;
        return picture.image.pixelColor(
            static_cast<int>((point.x - world.left()) / world.width() * picture.image.width()),
            static_cast<int>((world.bottom() - point.y) / world.height() * picture.image.height()));
    }

    void turnWheel(QPoint at, int notches) {
        // 120 angle units make one wheel notch; a negative count turns the wheel backwards.
        QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), {}, {0, 120 * notches},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
    }

    TempDir dir;
    MapPlanView view;
};

QColor colourOf(PlanColour c) { return QColor(c.red, c.green, c.blue); }

TEST_F(MapPlanViewTest, ThePlanSpansTheMapsBoundsWithItsFloorsAndMarksInPlace) {
    showAndWait(reader());
    const ui::PlanPicture& picture = view.picture();
    EXPECT_EQ(picture.problem, QString());
    EXPECT_EQ(picture.world, QRectF(-1024, -512, 2048, 1024));
    // The world is twice as wide as tall, so the image is kPlanPixels wide and half that high.
    EXPECT_EQ(picture.image.size(), QSize(MapPlanView::kPlanPixels, MapPlanView::kPlanPixels / 2));

    // The plan is read again here to get the face fills and marks the picture should show.
    const MapPlan plan = reader()().plan;
    EXPECT_EQ(planColourAt({600, -100}), colourOf(plan.faces[2].fill)) << "the crate's top";
    EXPECT_EQ(planColourAt({-100, 100}), colourOf(plan.faces[1].fill)) << "the ground";
    EXPECT_EQ(planColourAt({-128, -256}), colourOf(plan.faces[1].fill)) << "the pool, covered";
    EXPECT_EQ(planColourAt({-900, -400}), colourOf(markStyle(plan.marks[5]).colour))
        << "a terrorists' spawn";
    EXPECT_EQ(planColourAt({0, 300}), colourOf(markStyle(plan.marks.back()).colour))
        << "the hostage";
    // Fitted to the view.
    const QSize room = view.maximumViewportSize();
    // The smaller of the two ratios, so the whole world fits the view.
    EXPECT_DOUBLE_EQ(view.scale(), std::min(room.width() / 2048.0, room.height() / 1024.0));
}

TEST_F(MapPlanViewTest, TheWheelZoomsAboutThePointUnderIt) {
    showAndWait(reader());
    const double fitted = view.scale();
    const QPoint at(view.viewport()->width() * 2 / 3, view.viewport()->height() * 2 / 3);
    // At the fitted scale the picture's width fits the view, so there is nothing to scroll across.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    turnWheel(at, 4);
    // Each notch multiplies the scale by 1.25.
    EXPECT_DOUBLE_EQ(view.scale(), fitted * std::pow(1.25, 4));
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    // The picture's point that was under the wheel still is.
    const double offsetY = (view.maximumViewportSize().height() - 1024 * fitted) / 2;
    const double pictureX = at.x() / fitted, pictureY = (at.y() - offsetY) / fitted;
    // The picture point times the new scale, less its place in the viewport, gives the scroll
    // value that keeps it under the pointer, to within a pixel of rounding.
    EXPECT_NEAR(view.horizontalScrollBar()->value(), pictureX * view.scale() - at.x(), 1);
    EXPECT_NEAR(view.verticalScrollBar()->value(), pictureY * view.scale() - at.y(), 1);

    turnWheel(at, -4);
    EXPECT_DOUBLE_EQ(view.scale(), fitted);
    turnWheel(at, -20);
    EXPECT_DOUBLE_EQ(view.scale(), fitted / 2) << "no smaller than half the view";
    turnWheel(at, 40);
    EXPECT_DOUBLE_EQ(view.scale(), fitted * 16) << "no larger than 16 times";
}

TEST_F(MapPlanViewTest, SavesThePictureAsAPngFile) {
    showAndWait(reader());
    QSignalSpy saved(&view, &MapPlanView::saved);
    const QString path = QString::fromStdString(dir.file("de_plan.png"));
    view.savePng(path);
    ASSERT_TRUE(saved.wait(10'000));
    // saved carries the path and an error text, which is empty on success.
    EXPECT_EQ(saved.at(0).at(0).toString(), path);
    EXPECT_EQ(saved.at(0).at(1).toString(), QString());
    const QImage written(path, "PNG");
    // The file may load in another format, so it is converted to RGB32 before comparing with the
    // picture.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), view.picture().image);

    const QString nowhere = QString::fromStdString(dir.file("no/such/folder/de_plan.png"));
    view.savePng(nowhere);
    ASSERT_TRUE(saved.wait(10'000));
    // The second emission, for a folder that does not exist, carries an error text.
    EXPECT_NE(saved.at(1).at(1).toString(), QString());
}

TEST_F(MapPlanViewTest, AMapAskedForLaterReplacesOneStillBeingRead) {
    std::promise<void> release;
    // A shared_future, so the lambda can hold a copy and wait on it.
    std::shared_future<void> released = release.get_future().share();
    QSignalSpy shown(&view, &MapPlanView::pictureShown);
    // The first read is held: asking returns all the same, and so does asking again.
    view.showMap([released]() -> MapPlanFiles {
        released.wait();
        throw std::runtime_error("the first map");
    });
    // The second map is asked for while the first read is still held; releasing the first only
    // afterwards makes it end last.
    view.showMap(reader());
    release.set_value();
    ASSERT_TRUE(shown.wait(10'000));
    // Gives any late signal from the first read time to arrive, so a count of one and no problem
    // text mean its exception was dropped.
    QTest::qWait(100);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(view.picture().problem, QString());
    EXPECT_EQ(view.picture().world, QRectF(-1024, -512, 2048, 1024));
}

TEST_F(MapPlanViewTest, AnOverviewIsShownWithTheMarksPlacedOnIt) {
    writeBytes(dir.file("cstrike/overviews/de_plan.txt"),
               "global { zoom 1 origin 0 0 0 rotated 1 } layer { image overviews/de_plan.bmp }");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(
        image.save(QString::fromStdString(dir.file("cstrike/overviews/de_plan.bmp")), "BMP"));
    showAndWait(reader());
    const ui::PlanPicture& picture = view.picture();
    EXPECT_EQ(picture.problem, QString());
    EXPECT_EQ(picture.image.size(), QSize(400, 300));
    // An empty world shows the picture is placed by the overview, not by the map's bounds.
    EXPECT_TRUE(picture.world.isEmpty());
    // The terrorists' spawn at (-900, -400): (4096 - 900) / 8192 across, (3072 + 400) / 6144
    // down.
    EXPECT_EQ(picture.image.pixelColor(156, 169), QColor(226, 72, 48));
    // A corner away from any mark keeps the overview image's white.
    EXPECT_EQ(picture.image.pixelColor(20, 20), QColor(Qt::white));
}

TEST_F(MapPlanViewTest, AMapThatCantBeReadShowsWhy) {
    showAndWait([]() -> MapPlanFiles { throw std::runtime_error("Stream read error"); });
    EXPECT_TRUE(view.picture().image.isNull());
    // The exception's message becomes the problem text as it is.
    EXPECT_EQ(view.picture().problem, QStringLiteral("Stream read error"));
    writeBytes(dir.file("cstrike/maps/de_plan.bsp"), "<html>");
    showAndWait(reader());
    // The bytes of "<html>" give a version no GoldSrc map has, and the message quotes it.
    EXPECT_EQ(view.picture().problem, QStringLiteral("not a GoldSrc map (BSP version 1836345404)"));
}

} // namespace
} // namespace rotaplan::testing
