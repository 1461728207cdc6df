/*
 * Runs a piece of work on a detached thread while the window thread keeps handling events, and
 * lets that work ask questions that are run on the window thread. For the first half second the
 * wait shows nothing and holds back user input; after that a modal progress dialog with a cancel
 * button appears. Either wait wakes when the work ends or asks a question, and the question is
 * handed over through a mutex and condition variable in the shared WorkState. Cancelling marks the
 * state abandoned, runs cancel and throws OperationCancelled; an exception from the work is
 * rethrown on the waiting thread.
 */
#include "ui/WaitForWork.h"

#include "core/folders/GameFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace rotaplan::ui {

namespace {

// How long the silent wait lasts before the progress dialog appears.
constexpr int kQuietMilliseconds = 500;

// The work thread and the waiter share it through a shared_ptr, so it lives on after a cancel
// returns while the work is still running.
struct WorkState {
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    std::exception_ptr failure;
    // A question from the work, waiting to be run on the window thread.
    std::mutex questionMutex;
    std::condition_variable questionEnded;
    const std::function<void()>* question = nullptr;
    // Touched on the window thread only.
    QPointer<QEventLoop> waiting;
};

// Set only on a work thread, for the length of its run, so askOnWindowThread and workAbandoned
// called from the work can find its state.
thread_local std::shared_ptr<WorkState> currentWork;
thread_local bool questionsRefused = false;

// Posted to the application object so that quit runs on the window thread; waiting is null once
// its loop is destroyed, so a wake that arrives late does nothing.
void wakeWaiter(const std::shared_ptr<WorkState>& state) {
    QMetaObject::invokeMethod(
        qApp,
        [state] {
            if (state->waiting)
                state->waiting->quit();
        },
        Qt::QueuedConnection);
}

// Runs the work's question, if it asked one, and lets the work go on.
void answerQuestion(WorkState& state) {
    // The question runs without the lock held, and the work thread stays blocked in its wait until
    // question is cleared and it is notified.
    std::unique_lock lock(state.questionMutex);
    if (state.question == nullptr)
        return;
    const std::function<void()>& question = *state.question;
    lock.unlock();
    question();
    lock.lock();
    state.question = nullptr;
    state.questionEnded.notify_all();
}

void abandon(WorkState& state) {
    const std::lock_guard lock(state.questionMutex);
    state.abandoned = true;
    state.questionEnded.notify_all();
}

} // namespace

// True inside a QuestionsRefused scope, or on a work thread whose wait was cancelled; the work can
// poll it to stop early.
bool workAbandoned() { return questionsRefused || (currentWork && currentWork->abandoned); }

QuestionsRefused::QuestionsRefused() { questionsRefused = true; }
QuestionsRefused::~QuestionsRefused() { questionsRefused = false; }

// On the window thread the question runs at once. On any other thread that is not a waitForWork
// thread, a blocking queued call runs it. On a work thread it is handed to the waiter, and the
// thread blocks until it is answered or abandoned. While questions are refused, it does nothing.
void askOnWindowThread(const std::function<void()>& question) {
    if (questionsRefused)
        return;
    if (QThread::currentThread() == qApp->thread()) {
        question();
        return;
    }
    if (!currentWork) {
        QMetaObject::invokeMethod(qApp, question, Qt::BlockingQueuedConnection);
        return;
    }
    const std::shared_ptr<WorkState> state = currentWork;
    std::unique_lock lock(state->questionMutex);
    if (state->abandoned)
        return;
    // Stores a pointer to the caller's function, which stays valid because this call does not
    // return until the work is answered or abandoned.
    state->question = &question;
    wakeWaiter(state);
    state->questionEnded.wait(lock, [&] { return state->question == nullptr || state->abandoned; });
    state->question = nullptr;
}

void waitForWork(const QString& label, std::function<void()> work, std::function<void()> cancel) {
    auto state = std::make_shared<WorkState>();
    // The thread is detached, so after a cancel it may go on running; its copy of state keeps
    // WorkState alive until it ends.
    std::thread([state, work = std::move(work)] {
        currentWork = state;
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
    // Quits the quiet loop at the deadline in case neither the end of the work nor a question
    // wakes it.
    QTimer::singleShot(kQuietMilliseconds, &quiet, &QEventLoop::quit);
    while (!state->done && clock.elapsed() < kQuietMilliseconds) {
        // User input is held back, so clicks during the short wait reach no window.
        quiet.exec(QEventLoop::ExcludeUserInputEvents);
        answerQuestion(*state);
    }

    if (!state->done) {
        // A range of 0 to 0 shows a busy bar with no percentage, and with auto reset and auto
        // close off the dialog stays until this function returns.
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
        // Each pass ends when the work ends, asks a question, or is cancelled.
        while (!state->done && !progress.wasCanceled()) {
            loop.exec();
            answerQuestion(*state);
        }
        // Still not done means cancelled: after abandon, a pending or later question from the work
        // returns without being run.
        if (!state->done) {
            abandon(*state);
            cancel();
            throw OperationCancelled();
        }
    }
    if (state->failure)
        std::rethrow_exception(state->failure);
}

} // namespace rotaplan::ui
