#include "ui/BranchLinesStyle.h"

#include <QPainter>
#include <QStyleOption>

namespace rotaplan::ui {

namespace {

// Half the room the expand button takes in the middle of its column; the lines stop short of it.
constexpr int kButtonHalf = 5;

} // namespace

void BranchLinesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const {
    if (element == PE_IndicatorBranch) {
        const QRect& column = option->rect;
        const QPoint middle = column.center();
        const int gap = option->state.testFlag(State_Children) ? kButtonHalf : 0;
        const QBrush dots(option->palette.color(QPalette::Dark), Qt::Dense4Pattern);
        // Down from the node above, on to the next node at this level, and across to the name.
        if (option->state & (State_Item | State_Sibling))
            painter->fillRect(
                QRect(QPoint(middle.x(), column.top()), QPoint(middle.x(), middle.y() - gap)),
                dots);
        if (option->state & State_Sibling)
            painter->fillRect(
                QRect(QPoint(middle.x(), middle.y() + gap), QPoint(middle.x(), column.bottom())),
                dots);
        if (option->state & State_Item)
            painter->fillRect(
                QRect(QPoint(middle.x() + gap, middle.y()), QPoint(column.right(), middle.y())),
                dots);
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace rotaplan::ui
