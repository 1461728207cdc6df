#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace rotaplan::ui {

// Two arrow buttons stacked in one control. A click on an arrow raises its event once; holding
// the left button on it raises the event again after 400 ms and then every 100 ms while the
// pointer stays on it, and the release on it raises once more. It never takes the focus.
class SpinButton : public QWidget {
    Q_OBJECT

public:
    enum class Arrow { None, Up, Down };

    explicit SpinButton(QWidget* parent);

    // The arrow a point of the control lies on.
    Arrow arrowAt(const QPoint& point) const;
    QRect arrowRect(Arrow arrow) const;

    // The 9 x 6 picture of the upper arrow: a black triangle on transparent pixels.
    static QImage upArrowPicture();

Q_SIGNALS:
    void upClick();
    void downClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void repeat();
    void emitClick(Arrow arrow);
    bool pressedAndOver() const { return held_ != Arrow::None && over_; }

    Arrow held_ = Arrow::None;
    bool over_ = false;
    QTimer repeatTimer_;
};

} // namespace rotaplan::ui
