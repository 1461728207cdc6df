/*
 * Lists the last background check's findings in the order given by marks.inFileOrder, and maps a
 * list row back through that same order to find the place a finding is about. Rows are positions
 * in that check's order, so refresh has to run whenever the check's last result changes. The fix
 * button applies that check's offered fixes to the rotation's list.
 */
#include "ui/FindingsWindow.h"

#include "core/editor/EntryFixes.h"
#include "core/editor/EntrySelection.h"
#include "core/editor/Session.h"
#include "ui/BackgroundCheck.h"
#include "ui/ByteText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace rotaplan::ui {

FindingsWindow::FindingsWindow(Session& session, const BackgroundCheck& check, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), check_(check) {
    setWindowTitle(QStringLiteral("Результаты проверки"));
    resize(720, 320);
    Findings = new QListWidget(this);
    Findings->setWordWrap(true);
    // A finding's words often take two lines: the colours tell where the next one starts.
    Findings->setAlternatingRowColors(true);
    FixButton = new QPushButton(QStringLiteral("Исправить"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FixButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Findings);
    layout->addLayout(buttons);
    connect(Findings, &QListWidget::activated, this,
            [this](const QModelIndex& index) { activate(index.row()); });
    connect(FixButton, &QPushButton::clicked, this, &FindingsWindow::fix);
    refresh();
}

void FindingsWindow::refresh() {
    Findings->clear();
    const auto& last = check_.last();
    // Disabled when there is no check result yet, or when it offered no fix.
    FixButton->setEnabled(last && !last->report.fixesOffered.empty());
    if (!last)
        return;
    for (std::size_t finding : last->marks.inFileOrder())
        Findings->addItem(displayText(findingLine(last->report.findings[finding])));
}

void FindingsWindow::activate(int row) {
    const auto& last = check_.last();
    if (!last || row < 0)
        return;
    const FindingPlace& place =
        last->marks.place(last->marks.inFileOrder()[static_cast<std::size_t>(row)]);
    if (place.entry)
        selectEntry(session_.cycle(), *place.entry, static_cast<int>(place.line) - 1);
    else if (!place.map.empty())
        selectEntry(session_.maps(), place.map);
}

void FindingsWindow::fix() {
    if (const auto& last = check_.last())
        fixEntries(session_.cycle(), last->report.fixesOffered);
    // Made once: the next check offers what is left.
    FixButton->setEnabled(false);
}

} // namespace rotaplan::ui
