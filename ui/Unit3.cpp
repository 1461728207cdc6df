/*
 * Builds the about box, a fixed-size dialog with labels, a picture and one OK button, and makes
 * one label behave as a link. An event filter on that label underlines it while the pointer is
 * over it, and a left release inside it passes the program page to openUrl_. openUrl_ is the
 * desktop's URL handler unless setUrlOpener has replaced it. One box is kept in AboutBox and
 * reused between showings.
 */
#include "ui/Unit3.h"

#include "ui/DialogLayout.h"
#include "ui/Fonts.h"
#include "ui/ProgramPictures.h"

#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using rotaplan::ui::fittedLabel;

QPointer<TAboutBox> AboutBox;

namespace {

// Changes only the WindowText role, which labels draw their text with, and keeps the rest of the
// palette.
void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

// Starts from the widget's own font, so its family and size stay, and changes only the underline.
void setUnderline(QWidget& widget, bool underline) {
    QFont font = widget.font();
    font.setUnderline(underline);
    widget.setFont(font);
}

} // namespace

// openUrl_ starts as the desktop handler, and the result of openUrl is dropped.
TAboutBox::TAboutBox(QWidget* mainWindow)
    : QDialog(mainWindow, rotaplan::ui::kFixedDialogFrame),
      openUrl_([](const QUrl& address) { QDesktopServices::openUrl(address); }) {
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(308, 182);
    setFont(rotaplan::ui::aboutFont());
    // The same address is the link label's text, the source of the host in the translator line,
    // and what a click opens.
    const QString page = QString::fromLatin1(kProgramPage);

    // 1 pixel lowered outside, 1 pixel raised inside.
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setGeometry(8, 8, 289, 137);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 48, 50, 48);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(rotaplan::ui::aboutPicture());

    ProductName = fittedLabel(QStringLiteral("Rotaplan  v 1.0Rus"), 104, 8, Panel1);
    Label1 = fittedLabel(QStringLiteral("Создатель:"), 120, 24, Panel1);
    Label2 = fittedLabel(QStringLiteral("Rotaplan contributors"), 64, 48, Panel1);
    Label4 = fittedLabel(page, 64, 64, Panel1);
    setTextColour(*Label4, Qt::blue);
    Label4->setCursor(Qt::PointingHandCursor);
    // The dialog filters this label's events, so eventFilter below sees its hover and click
    // events.
    Label4->installEventFilter(this);
    Label3 = fittedLabel(QStringLiteral("Перевёл: contributors для ") + QUrl(page).host(), 48, 112,
                         Panel1);
    setTextColour(*Label3, Qt::red);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(119, 148, 75, 25);
    // The default button takes Enter, so Enter closes the box as accepted.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    const std::pair<QObject*, const char*> names[] = {
        {Panel1, "Panel1"}, {ProgramIcon, "ProgramIcon"}, {ProductName, "ProductName"},
        {Label1, "Label1"}, {Label2, "Label2"},           {Label4, "Label4"},
        {Label3, "Label3"}, {OKButton, "OKButton"}};
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));
}

// Only the first showing is placed; later showings appear where the box was last.
void TAboutBox::showModally() {
    if (!shownBefore_) {
        rotaplan::ui::placeFirstShowing(*this, parentWidget(), false);
        shownBefore_ = true;
    }
    exec();
}

// Watches only Label4 and passes every event on to QDialog's filter. A click counts only when the
// left button is released inside the label, so pressing and then dragging off the label opens
// nothing.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label4) {
        switch (event->type()) {
        case QEvent::Enter:
            Label4MouseEnter();
            break;
        case QEvent::Leave:
            Label4MouseLeave();
            break;
        case QEvent::MouseButtonRelease: {
            const auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() == Qt::LeftButton &&
                Label4->rect().contains(release->position().toPoint()))
                Label4Click();
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // The box has no cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TAboutBox::Label4MouseEnter() { setUnderline(*Label4, true); }

void TAboutBox::Label4MouseLeave() { setUnderline(*Label4, false); }

// Whether the browser could be started is not reported.
void TAboutBox::Label4Click() { openUrl_(QUrl(QString::fromLatin1(kProgramPage))); }

// The first call builds the box and later calls reuse it; since AboutBox is a QPointer, the next
// call builds a new box if the old one was deleted.
void openAboutBox(QWidget* mainWindow) {
    if (AboutBox.isNull())
        AboutBox = new TAboutBox(mainWindow);
    AboutBox->showModally();
}
