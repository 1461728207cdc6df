#include "tests/ui/MainWindowFixture.h"

#include <QPushButton>

namespace rotaplan::testing {
namespace {

// A mapcycle.txt of one line of megabytes: the window shows its start at once and keeps the
// whole line, which a save writes back.
TEST_F(MainWindowTest, AnEntryOfMegabytesShowsItsStartAndIsSavedWhole) {
    std::string line;
    for (int i = 0; i < 4 << 20; ++i)
        line += "\xE2\x82\xAC"; // the euro sign, three bytes: a cut would fall inside one
    writeBytes(cycleFile(), line + "\r\n");
    TForm1& f = startOnSample();
    f.repaint();

    const QString shown = shownRows(*f.ListBox2).value(0);
    EXPECT_GT(shown.size(), 100);
    EXPECT_LT(shown.size(), 1024);
    EXPECT_EQ(shown, QString(shown.size(), QChar(0x20AC)));

    QTest::mouseClick(f.Button2, Qt::LeftButton);
    EXPECT_TRUE(readBytes(cycleFile()) == line + "\r\n");
}

} // namespace
} // namespace rotaplan::testing
