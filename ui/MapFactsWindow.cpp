/*
 * Shows one map's facts and plan in a window of its own. showMap bumps a generation counter and
 * posts the read to a worker thread. The worker opens or reuses a folder through Reader, reads the
 * map info and queues the result back to the window thread. showFacts runs only if that generation
 * is still the latest; it fills the text and hands the plan to the plan view. The Reader is shared
 * with each posted task through a shared_ptr, and it cancels the folder on close and on
 * destruction.
 */
#include "ui/MapFactsWindow.h"

#include "core/folders/GameFiles.h"
#include "ui/ByteText.h"
#include "ui/MapFactsText.h"
#include "ui/MapPlanView.h"
#include "ui/MessageBoxes.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <exception>
#include <mutex>
#include <utility>

namespace rotaplan::ui {

// The folder maps are read from, kept from one map to the next while the address stays; used
// on the reading thread alone, but cancelled from the window's.
struct MapFactsWindow::Reader {
    const GameFolderOpener& folders;
    std::mutex mutex;
    std::string address;
    std::shared_ptr<GameFolder> folder;

    // The lock covers only the lookup and the store, not folders.open, so a cancel() from the
    // window thread never waits for a slow open.
    std::shared_ptr<GameFolder> folderFor(const std::string& wanted) {
        {
            const std::lock_guard lock(mutex);
            if (folder && address == wanted)
                return folder;
        }
        std::shared_ptr<GameFolder> opened = folders.open(wanted);
        const std::lock_guard lock(mutex);
        address = wanted;
        folder = opened;
        return opened;
    }

    // After a failure the folder may be broken: the next map opens it again.
    void forget() {
        const std::lock_guard lock(mutex);
        folder.reset();
    }

    // Holding the lock keeps forget or folderFor from swapping the folder while it is being
    // cancelled.
    void cancel() {
        const std::lock_guard lock(mutex);
        if (folder)
            folder->cancel();
    }
};

MapFactsWindow::MapFactsWindow(const GameFolderOpener& folders, QWidget* parent)
    : QWidget(parent, Qt::Window), reader_(std::make_shared<Reader>(folders)) {
    setWindowTitle(QStringLiteral("Сведения о карте"));
    facts_ = new QTextBrowser(this);
    facts_->setMinimumWidth(380);
    plan_ = new MapPlanView(this);
    save_ = new QPushButton(QStringLiteral("Сохранить PNG…"), this);
    save_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    auto* planSide = new QVBoxLayout;
    planSide->addWidget(plan_, 1);
    planSide->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(facts_, 2);
    layout->addLayout(planSide, 3);
    resize(1000, 620);
    connect(save_, &QPushButton::clicked, this, &MapFactsWindow::saveClick);
    connect(plan_, &MapPlanView::pictureShown, this,
            [this] { save_->setEnabled(!plan_->picture().image.isNull()); });
    connect(plan_, &MapPlanView::saved, this, [](const QString&, const QString& error) {
        if (!error.isEmpty())
            showErrorBox(error);
    });
}

// Cuts a remote read short: the reading thread is waited for as the window goes.
MapFactsWindow::~MapFactsWindow() { reader_->cancel(); }

void MapFactsWindow::showMap(const std::string& address, const std::string& name) {
    // The window thread compares this generation with generation_ when the result comes back, so a
    // late result for an earlier map is dropped.
    const unsigned generation = ++generation_;
    info_.reset();
    save_->setEnabled(false);
    facts_->setHtml(
        QStringLiteral("<h3>%1</h3><p>Чтение…</p>").arg(displayText(name).toHtmlEscaped()));
    reading_.post(
        [this, generation, reader = reader_, address, name](const std::atomic<bool>& superseded) {
            std::shared_ptr<const MapInfo> info;
            QString problem;
            try {
                const std::shared_ptr<GameFolder> folder = reader->folderFor(address);
                // The map's path is the game folder's name joined to the map's file name with a
                // slash.
                const MapLocation map{name, gameFolderName(*folder) + "/" + mapFileOf(name)};
                info = std::make_shared<const MapInfo>(readMapInfo(*folder, map, true));
            } catch (const std::exception& failure) {
                // Any exception drops the cached folder and becomes the problem text, and info
                // stays null.
                reader->forget();
                problem = QString::fromUtf8(failure.what());
            }
            // When the worker marks this task superseded, nothing is posted back.
            if (superseded)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, generation, info = std::move(info), problem] {
                    if (generation == generation_)
                        showFacts(info, problem);
                },
                Qt::QueuedConnection);
        });
}

void MapFactsWindow::showFacts(std::shared_ptr<const MapInfo> info, const QString& problem) {
    info_ = std::move(info);
    if (info_) {
        facts_->setHtml(mapFactsHtml(*info_));
        // The reader lambda holds its own shared_ptr, so the MapInfo stays alive for the drawing
        // even if info_ is replaced.
        plan_->showMap([info = info_] { return info->plan; });
    } else {
        facts_->setHtml(
            QStringLiteral("<p>Карту не прочитать: %1</p>").arg(problem.toHtmlEscaped()));
        // With no info, the plan view gets a reader that throws the same message, so the plan
        // shows the failure as its problem.
        plan_->showMap(
            [problem]() -> MapPlanFiles { throw std::runtime_error(problem.toStdString()); });
    }
    Q_EMIT factsShown();
}

void MapFactsWindow::saveClick() {
    // With no info, the suggested file name is just ".png".
    const QString name = info_ ? displayText(info_->map.name) : QString();
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить план"),
                                     name + QStringLiteral(".png"), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty())
        plan_->savePng(path);
}

void MapFactsWindow::closeEvent(QCloseEvent* event) {
    // Cancels any read in flight; accepting the event lets the window close.
    reader_->cancel();
    event->accept();
}

} // namespace rotaplan::ui
