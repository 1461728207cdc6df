/*
 * Tests waitForWork and waitForResult. Quick work returns its value or rethrows with no box. Long
 * work keeps the window's event loop running and shows a progress box after half a second, whose
 * cancel button ends the wait with OperationCancelled. Work that ends after the box showed closes
 * it. ModalWatcher callbacks act as the user on whatever modal appears.
 */
#include "ui/WaitForWork.h"
#include "core/folders/GameFolder.h"
#include "tests/ui/ModalWatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace rotaplan::testing {
namespace {

using ui::waitForResult;
using ui::waitForWork;

// What the window's thread saw while a work ran: ticks of a timer, and the progress box.
struct Watched {
    int ticks = 0;
    qint64 progressShownAfter = -1;
    QString label;
    QString cancelText;
};

TEST(WaitForWorkTest, QuickWorkGivesItsResultOrItsFailureWithoutAProgressBox) {
    // Any modal at all fails this test, since quick work must show nothing.
    ModalWatcher watcher([](QWidget* modal) { ADD_FAILURE() << "a box showed: " << modal; });
    EXPECT_EQ(waitForResult<int>(
                  QStringLiteral("x"), [] { return 42; }, [] {}),
              42);
    EXPECT_THROW(waitForWork(
                     QStringLiteral("x"), [] { throw std::runtime_error("no"); }, [] {}),
                 std::runtime_error);
}

TEST(WaitForWorkTest, LongWorkLetsTheWindowRunAndShowsACancellableProgressBoxAfterHalfASecond) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> abandonedSeen{false};
    std::atomic<int> cancels{0};
    Watched watched;
    QElapsedTimer clock;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++watched.ticks; });
    ticker.start(20);
    ModalWatcher watcher([&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        ASSERT_NE(progress, nullptr);
        watched.progressShownAfter = clock.elapsed();
        watched.label = progress->findChild<QLabel*>()->text();
        auto* cancel = progress->findChild<QPushButton*>();
        watched.cancelText = cancel->text();
        // Clicking Cancel ends the wait. The cancel callback must have run exactly once.
        QTest::mouseClick(cancel, Qt::LeftButton);
    });

    clock.start();
    EXPECT_THROW(waitForWork(
                     QStringLiteral("Обмен данными с сервером…"),
                     [&, released] {
                         released.wait();
                         // Read after release, so it shows what the work sees once the wait was
                         // cancelled.
                         abandonedSeen = ui::workAbandoned();
                     },
                     [&] { ++cancels; }),
                 OperationCancelled);
    // Returned with the work still held: cancelling does not wait for it.
    release.set_value();

    // Measured from clock.start, just before the wait began.
    EXPECT_GE(watched.progressShownAfter, 500);
    EXPECT_EQ(watched.label, QStringLiteral("Обмен данными с сервером…"));
    EXPECT_EQ(watched.cancelText, QStringLiteral("Отмена"));
    EXPECT_EQ(cancels, 1);
    // The window's timer went on while the work ran: it would have repainted too.
    EXPECT_GE(watched.ticks, 10);
    // Polls for up to 500 × 10 ms = 5 s for the released work to run on its own thread.
    for (int i = 0; i < 500 && !abandonedSeen; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(abandonedSeen);
}

TEST(WaitForWorkTest, WorkEndingAfterTheProgressBoxShowedClosesItAndGivesTheResult) {
    bool shown = false;
    ModalWatcher watcher(
        [&](QWidget* modal) { shown = qobject_cast<QProgressDialog*>(modal) != nullptr; });
    const int result = waitForResult<int>(
        QStringLiteral("x"),
        [] {
            // 800 ms is past the 500 ms threshold, so the box shows before the result. Once it
            // returns, no modal remains.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            return 7;
        },
        [] {});
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace rotaplan::testing
