#pragma once

#include "tests/support/SampleGameFolder.h"
#include "tests/support/TempDir.h"
#include "ui/ListBox.h"
#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace rotaplan::testing {

// What a list box shows, row by row.
inline QStringList shownRows(const QAbstractItemView& view) {
    QStringList rows;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

// The rows a list box shows selected, in order.
inline QList<int> selectedRows(const QAbstractItemView& view) {
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

inline QPoint rowCentre(const QAbstractItemView& view, int row) {
    return view.visualRect(view.model()->index(row, 0)).center();
}

inline void clickRow(QAbstractItemView& view, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rowCentre(view, row));
}

// As the system reports a double-click: press, release, double-click, release.
inline void doubleClick(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(widget, button, {}, point);
    QTest::mouseRelease(widget, button, {}, point);
    QTest::mouseDClick(widget, button, {}, point);
    QTest::mouseRelease(widget, button, {}, point);
}

// A copy of the sample game folder and a settings file in a temporary folder, and the main
// window over them.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameFolder = dir.copyExampleGameFolder();
        settingsPath = dir.file("settings.ini");
    }

    void rememberFolder(const std::string& folder) {
        writeBytes(settingsPath, "[SETTINGS]\r\npath=" + folder + "\r\n");
    }

    // The window as the program entry makes it: created, then shown and started up.
    TForm1& startWindow() {
        form = std::make_unique<TForm1>(settingsPath);
        form->FormCreate();
        return *form;
    }

    // Started on the sample folder: both lists filled.
    TForm1& startOnSample() {
        rememberFolder(gameFolder);
        return startWindow();
    }

    std::string cycleFile() const { return gameFolder + "/mapcycle.txt"; }

    TempDir dir;
    std::string gameFolder;
    std::string settingsPath;
    std::unique_ptr<TForm1> form;
};

inline QStringList qStrings(const std::vector<std::string>& lines) {
    QStringList strings;
    for (const std::string& line : lines)
        strings.append(QString::fromStdString(line));
    return strings;
}

inline const QStringList kSampleCycle = qStrings(kSampleCycleLines);
inline const QStringList kSampleMaps = qStrings(kSampleMapNames);

} // namespace rotaplan::testing
