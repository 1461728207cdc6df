#include "WaitForWork.h"

#include "GameFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace rotaplan::ui {

namespace {

constexpr int kQuietMilliseconds = 500;

struct WorkState {
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::exception_ptr failure;
    // Touched on the window thread only.
    QPointer<QEventLoop> waiting;
};

thread_local const WorkState* currentWork = nullptr;

void wakeWaiter(const std::shared_ptr<WorkState>& state) {
    QMetaObject::invokeMethod(
        qApp,
        [state] {
            if (state->waiting)
                state->waiting->quit();
        },
        Qt::QueuedConnection);
}

} // namespace

bool workAbandoned() { return currentWork != nullptr && currentWork->abandoned; }

void waitForWork(const QString& label, std::function<void()> work, std::function<void()> cancel) {
    auto state = std::make_shared<WorkState>();
    std::thread([state, work = std::move(work)] {
        currentWork = state.get();
        try {
            work();
        } catch (...) {
            state->failure = std::current_exception();
        }
        currentWork = nullptr;
        state->done = true;
        wakeWaiter(state);
    }).detach();

    QElapsedTimer clock;
    clock.start();
    QEventLoop quiet;
    state->waiting = &quiet;
    QTimer::singleShot(kQuietMilliseconds, &quiet, &QEventLoop::quit);
    while (!state->done && clock.elapsed() < kQuietMilliseconds)
        quiet.exec(QEventLoop::ExcludeUserInputEvents);

    if (!state->done) {
        QProgressDialog progress(label, QStringLiteral("Отмена"), 0, 0,
                                 QApplication::activeWindow());
        progress.setWindowTitle(QStringLiteral("Подождите"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        QEventLoop loop;
        state->waiting = &loop;
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        progress.show();
        while (!state->done && !progress.wasCanceled())
            loop.exec();
        if (!state->done) {
            state->abandoned = true;
            cancel();
            throw OperationCancelled();
        }
    }
    if (state->failure)
        std::rethrow_exception(state->failure);
}

} // namespace rotaplan::ui
