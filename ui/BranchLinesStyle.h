#pragma once

#include <QProxyStyle>

namespace rotaplan::ui {

// The application's style, with dotted lines joining a tree's nodes: styles that draw only the
// expand buttons leave a deep tree hard to follow.
class BranchLinesStyle : public QProxyStyle {
    Q_OBJECT

public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace rotaplan::ui
