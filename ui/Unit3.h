#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// The program's page: the about box shows it and opens it.
inline constexpr char kProgramPage[] = "https://rotaplan.example.org/";

// The about box: the program's name, its authors, a picture and the link to the program's page.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit TAboutBox(QWidget* mainWindow);

    // Shows the box modally; the first showing is centred over the main window.
    void showModally();
    // Replaces the desktop's URL handler, so that tests start no browser.
    void setUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label3;
    QPushButton* OKButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Label4MouseEnter();
    void Label4MouseLeave();
    void Label4Click();

    UrlOpener openUrl_;
    bool shownBefore_ = false;
};

// Empty until the box is first opened.
extern QPointer<TAboutBox> AboutBox;

// The about box: created on first use, shown modally, hidden between showings.
void openAboutBox(QWidget* mainWindow);
