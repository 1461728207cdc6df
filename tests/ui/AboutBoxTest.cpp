/*
 * Tests the about box's fixed sizes, texts, colours and positions, and its behaviour with the
 * keyboard, the link label and repeated showings. The fixture shows a main window and makes the
 * box as its child. It records the pages the box asks to open instead of opening them. openAndAct
 * shows the box modally and runs a step while the box handles its own events, so the checks see it
 * as a user would.
 */
#include "tests/ui/ModalWatcher.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace rotaplan::testing {
namespace {

class AboutBoxTest : public ::testing::Test {
protected:
    AboutBoxTest() {
        mainWindow.setGeometry(200, 150, 546, 395);
        mainWindow.show();
        // Made as a child of mainWindow, so it is deleted together with the fixture's window.
        AboutBox = new TAboutBox(&mainWindow);
        // Every click on the link adds its address to opened, so tests can count clicks without a
        // browser.
        AboutBox->setUrlOpener([this](const QUrl& address) { opened.push_back(address); });
    }

    // Opens the box as the main window does and runs `act` on it once it is shown. Tells whether
    // `act` left the box open, and then closes it with the title bar's close button.
    bool openAndAct(const std::function<void(TAboutBox&)>& act) {
        bool leftOpen = false;
        ModalWatcher watcher([&](QWidget*) {
            // A zero timer defers act until the box's modal event processing is under way, rather
            // than running it inside the watcher's callback. leftOpen is read only after
            // openAboutBox returns.
            QTimer::singleShot(0, [&] {
                act(*AboutBox);
                leftOpen = AboutBox->isVisible();
                if (leftOpen)
                    AboutBox->close();
            });
        });
        openAboutBox(&mainWindow);
        return leftOpen;
    }

    QWidget mainWindow;
    std::vector<QUrl> opened;
};

TEST_F(AboutBoxTest, HasItsFixedSizeTextsAndControlPlaces) {
    const TAboutBox& box = *AboutBox;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    // Equal minimum and maximum sizes keep the box from being resized.
    EXPECT_EQ(box.minimumSize(), QSize(308, 182));
    EXPECT_EQ(box.maximumSize(), QSize(308, 182));
    EXPECT_FALSE(box.windowFlags() &
                 (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(box.Panel1->geometry(), QRect(8, 8, 289, 137));
    EXPECT_EQ(box.Panel1->frameWidth(), 2);
    EXPECT_EQ(box.ProgramIcon->geometry(), QRect(8, 48, 50, 48));
    EXPECT_EQ(box.ProgramIcon->pixmap().size(), QSize(50, 48));
    EXPECT_EQ(box.OKButton->geometry(), QRect(119, 148, 75, 25));
    EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.OKButton->isDefault());

    struct Shown {
        const QLabel* label;
        QPoint at;
        QString text;
        QColor colour;
    };
    // The labels expected in the window text colour are compared with the box's own palette, so
    // the check does not depend on the system theme.
    const QColor windowText = box.palette().color(QPalette::WindowText);
    const Shown labels[] = {
        {box.ProductName, {104, 8}, QStringLiteral("Rotaplan  v 1.0Rus"), windowText},
        {box.Label1, {120, 24}, QStringLiteral("Создатель:"), windowText},
        {box.Label2, {64, 48}, QStringLiteral("Rotaplan contributors"), windowText},
        {box.Label4, {64, 64}, QString::fromLatin1(kProgramPage), Qt::blue},
        {box.Label3,
         {48, 112},
         QStringLiteral("Перевёл: contributors для rotaplan.example.org"),
         Qt::red},
    };
    for (const Shown& shown : labels) {
        EXPECT_EQ(shown.label->pos(), shown.at) << shown.label->objectName().toStdString();
        EXPECT_EQ(shown.label->text(), shown.text);
        EXPECT_EQ(shown.label->palette().color(QPalette::WindowText), shown.colour);
        EXPECT_TRUE(box.Panel1->contentsRect().contains(shown.label->geometry()))
            << shown.label->objectName().toStdString() << " runs out of the panel";
    }
}

TEST_F(AboutBoxTest, EnterClosesTheBoxAndEscDoesNot) {
    const bool leftOpen = openAndAct([](TAboutBox& box) {
        EXPECT_EQ(QApplication::focusWidget(), box.OKButton);
        // Escape must leave the box open. Return then reaches the default OK button and closes the
        // box, so openAndAct reports false.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(box.isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(AboutBox->isVisible());
}

TEST_F(AboutBoxTest, TheLinkUnderlinesUnderThePointerAndEachClickOpensThePage) {
    const bool leftOpen = openAndAct([this](TAboutBox& box) {
        QLabel& link = *box.Label4;
        EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(link.font().underline());
        // The enter and leave events are sent straight to the label, so the underline is checked
        // without moving the real pointer.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&link, &enter);
        EXPECT_TRUE(link.font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        EXPECT_FALSE(link.font().underline());

        QTest::mouseClick(&link, Qt::LeftButton);
        QTest::mouseClick(&link, Qt::LeftButton);
        // Two clicks give two entries in opened and leave the box open, so the fixture closes it
        // afterwards.
        EXPECT_TRUE(box.isVisible());
    });
    EXPECT_TRUE(leftOpen);
    const QUrl page(QString::fromLatin1(kProgramPage));
    EXPECT_EQ(opened, (std::vector<QUrl>{page, page}));
}

TEST_F(AboutBoxTest, FirstShowingIsCentredOverTheMainWindowAndLaterOnesWhereItWasClosed) {
    openAndAct([this](TAboutBox& box) {
        // One pixel of slack allows for rounding when the box and window sizes differ by an odd
        // amount.
        EXPECT_LE(
            std::abs(box.frameGeometry().center().x() - mainWindow.frameGeometry().center().x()),
            1);
        EXPECT_LE(
            std::abs(box.frameGeometry().center().y() - mainWindow.frameGeometry().center().y()),
            1);
        // The box is moved, then closed with OK; the second showing must appear at that same
        // point.
        box.move(37, 41);
        QTest::mouseClick(box.OKButton, Qt::LeftButton);
    });
    openAndAct([](TAboutBox& box) { EXPECT_EQ(box.pos(), QPoint(37, 41)); });
}

} // namespace
} // namespace rotaplan::testing
