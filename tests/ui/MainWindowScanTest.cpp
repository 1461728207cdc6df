#include "tests/ui/MainWindowFixture.h"

#include <QPushButton>
#include <QTimer>

#include <functional>

namespace rotaplan::testing {
namespace {

// The scan handles the window's messages once a slice of time has passed since it last did:
// after a pause, at its very first entry.
class MainWindowScanTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        startOnSample();
        QTest::qWait(30);
    }

    // Runs the action inside the scan that the click on the rescan button starts.
    void duringRescan(const std::function<void()>& action) {
        bool ranInside = false;
        bool scanning = true;
        QTimer::singleShot(0, form.get(), [&] {
            ranInside = scanning;
            action();
        });
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        scanning = false;
        ASSERT_TRUE(ranInside);
    }
};

TEST_F(MainWindowScanTest, ARescanClickedDuringAScanLeavesEveryNameOnce) {
    duringRescan([&] { QTest::mouseClick(form->Button1, Qt::LeftButton); });
    QStringList maps = shownRows(*form->ListBox1);
    EXPECT_EQ(maps.size(), kSampleMaps.size());
    maps.removeDuplicates();
    EXPECT_EQ(maps.size(), kSampleMaps.size());
    EXPECT_EQ(selectedRows(*form->ListBox1), (QList<int>{0}));
}

TEST_F(MainWindowScanTest, ClosingTheWindowDuringAScanEndsIt) {
    duringRescan([&] { form->close(); });
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ListBox1->model()->rowCount(), 0);
}

TEST_F(MainWindowScanTest, SaveAndExitDuringAScanSavesAndEndsIt) {
    QTest::mouseClick(form->Button9, Qt::LeftButton);
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    const QString drawn = shownRows(*form->ListBox2).value(0);
    duringRescan([&] { QTest::mouseClick(form->Button10, Qt::LeftButton); });
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(readBytes(cycleFile()), drawn.toStdString() + "\r\n");
    EXPECT_EQ(form->ListBox1->model()->rowCount(), 0);
}

TEST_F(MainWindowScanTest, ClosingTheWindowDuringTheStartUpScanEndsTheStartUp) {
    form.reset();
    TForm1 window(settingsPath);
    QTest::qWait(30);
    QTimer::singleShot(0, &window, [&] { window.close(); });
    window.FormCreate();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(shownRows(*window.ListBox2), kSampleCycle); // loaded before the scan
    EXPECT_EQ(window.ListBox1->model()->rowCount(), 0);
}

} // namespace
} // namespace rotaplan::testing
