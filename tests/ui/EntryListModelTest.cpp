/*
 * Checks that EntryListModel mirrors an EntryList through every change the list makes, with
 * QAbstractItemModelTester validating each signal it reports. Other tests check persistent
 * indexes, the signals for a batch and how bytes are decoded. Rows are compared as text read
 * through the model against the list's own entries.
 */
#include "ui/EntryListModel.h"
#include "core/editor/EntryList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rotaplan::ui {
namespace {

QStringList modelRows(const QAbstractItemModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString();
    return rows;
}

// Entries are read as UTF-8, so the comparison with modelRows suits the ASCII entries these tests
// use.
QStringList listRows(const EntryList& list) {
    QStringList rows;
    for (const std::string& entry : list.entries())
        rows << QString::fromStdString(entry);
    return rows;
}

// Every operation of a list, each checked by Qt's tester as the model reports it.
TEST(EntryListModel, FollowsEveryOperationOfASortedMultiSelectionList) {
    EntryList list(ListStyle{.sorted = true, .multiSelect = true});
    EntryListModel model(list);
    // Fatal mode stops the run at the first inconsistent signal, so a wrong report fails at the
    // operation that made it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    list.appendBatch({"m", "c", "x"});
    list.appendBatch({"b", "z", "a", "n"}); // merged in: rows move
    list.append("d");
    list.setSelected(2, true);
    list.remove(0);
    list.setCurrent(0);
    list.appendBatch({"aa", "zz"});
    EXPECT_EQ(modelRows(model), listRows(list));
    list.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(EntryListModel, FollowsEveryOperationOfACycleList) {
    EntryList list;
    EntryListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    list.appendBatch({"a", "b", "c", "d", "e"});
    list.insert(0, "first");
    list.insert(list.count(), "last");
    list.move(1, 5);
    list.move(5, 1);
    list.move(0, list.count() - 1);
    list.replace(2, "replaced");
    list.remove(3);
    list.setCurrent(2);
    list.removeCurrent();
    EXPECT_EQ(modelRows(model), listRows(list));
    // takeAll empties the list and must report the removal. Appending the same entries again must
    // rebuild identical rows.
    std::vector<std::string> taken = list.takeAll();
    EXPECT_EQ(model.rowCount(), 0);
    list.appendBatch(std::move(taken));
    EXPECT_EQ(modelRows(model), listRows(list));
}

TEST(EntryListModel, PersistentIndexesFollowTheirEntries) {
    EntryList maps(ListStyle{.sorted = true, .multiSelect = true});
    EntryListModel mapsModel(maps);
    maps.appendBatch({"b", "d"});
    QPersistentModelIndex d = mapsModel.index(1);
    maps.appendBatch({"c", "a"});
    // After the merge the list reads a, b, c, d, so the index made for "d" at row 1 must now point
    // at row 3.
    EXPECT_EQ(d.row(), 3);
    EXPECT_EQ(d.data().toString(), QStringLiteral("d"));

    EntryList cycle;
    EntryListModel cycleModel(cycle);
    cycle.appendBatch({"a", "b", "c", "d"});
    QPersistentModelIndex b = cycleModel.index(1);
    QPersistentModelIndex c = cycleModel.index(2);
    // a, b, c, d becomes a, c, d, b; the next move gives b, a, c, d, which puts b at row 0 and c
    // at row 2.
    cycle.move(1, 3);
    EXPECT_EQ(b.row(), 3);
    EXPECT_EQ(c.row(), 1);
    cycle.move(3, 0);
    EXPECT_EQ(b.row(), 0);
    EXPECT_EQ(c.row(), 2);
}

// A view lays out all its rows again after every insert: a batch must reach it as one.
TEST(EntryListModel, ABatchIsOneInsertAndAtMostOneReorder) {
    EntryList maps(ListStyle{.sorted = true, .multiSelect = true});
    EntryListModel model(maps);
    maps.appendBatch({"k", "q"});
    // The spies are attached after the first batch, so only the large batch is counted.
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reorders(&model, &QAbstractItemModel::layoutChanged);
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i)
        names.push_back("map_" + std::to_string(i * 7919 % 10000));
    maps.appendBatch(std::move(names));
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(reorders.count(), 1);
    // The 2 earlier entries plus the 10000 new ones.
    EXPECT_EQ(model.rowCount(), 10002);
}

TEST(EntryListModel, ShowsBytesAsUtf8WhenValidElseAsLatin1) {
    struct Case {
        std::string bytes;
        QString shown;
    };
    const Case cases[] = {
        {"de_dust2", QStringLiteral("de_dust2")},
        {"", QString()},
        {"\xd0\xba\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0", QStringLiteral("карта")},
        {"caf\xe9", QStringLiteral("café")},               // Windows-1252
        {"\xea\xe0\xf0\xf2\xe0", QStringLiteral("êàðòà")}, // Windows-1251, read as Latin-1
        {"\xd0", QStringLiteral("Ð")},                     // a cut UTF-8 sequence
        {" spaced ", QStringLiteral(" spaced ")},
    };
    EntryList list;
    EntryListModel model(list);
    for (const Case& c : cases)
        list.append(c.bytes);
    // Rows keep the order in which they were appended, so row i is compared with cases[i].
    for (int row = 0; row < list.count(); ++row)
        EXPECT_EQ(model.index(row).data().toString(), cases[row].shown) << "row " << row;
}

} // namespace
} // namespace rotaplan::ui
