#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace rotaplan::ui {

// Runs the work on a thread of its own while this one goes on handling the windows' messages, so
// that they repaint; user input waits. When the work takes longer than half a second, a modal
// progress box with "Отмена" shows. Cancelling it calls `cancel` and throws OperationCancelled at
// once, leaving the work to end on its thread. A failure of the work is thrown here.
void waitForWork(const QString& label, std::function<void()> work, std::function<void()> cancel);

// The same for work that gives a result.
template <typename Result>
Result waitForResult(const QString& label, std::function<Result()> work,
                     std::function<void()> cancel) {
    // Shared with the thread, which may outlive this call when the user cancels.
    auto result = std::make_shared<std::optional<Result>>();
    waitForWork(
        label, [result, work = std::move(work)] { result->emplace(work()); }, std::move(cancel));
    return std::move(**result);
}

// On a work's thread: whether the user gave up waiting for it, or nobody waits for it
// (QuestionsRefused), so that it asks nothing more.
bool workAbandoned();

// While one lives, questions from this thread are not asked, as for abandoned work: for work
// that nobody waits for.
class QuestionsRefused {
public:
    QuestionsRefused();
    ~QuestionsRefused();
    QuestionsRefused(const QuestionsRefused&) = delete;
    QuestionsRefused& operator=(const QuestionsRefused&) = delete;
};

// Runs the question (a dialog) on the windows' thread and waits for it to end. From a work's
// thread the wait for that work runs it between its events, never inside the delivery of one,
// where a dialog would not paint; for work the user gave up waiting for, it is not run.
void askOnWindowThread(const std::function<void()>& question);

} // namespace rotaplan::ui
