/*
 * Paints the arrow from one outline that serves both directions. The setters store a value,
 * announce it and ask for a repaint; painting then builds the path afresh from the item's current
 * size.
 */
#include "shared/product_education_tip_arrow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace osvara::shared {

ProductEducationTipArrow::ProductEducationTipArrow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ProductEducationTipArrow::setPointsUp(bool up)
{
    if (_pointsUp == up)
        return;
    _pointsUp = up;
    emit changed();
    // A painted item keeps its last picture until update is called, so the signal alone would not
    // redraw it.
    update();
}

void ProductEducationTipArrow::setFillColor(const QColor &color)
{
    if (_fill == color)
        return;
    _fill = color;
    emit changed();
    update();
}

void ProductEducationTipArrow::setBorderColor(const QColor &color)
{
    if (_border == color)
        return;
    _border = color;
    emit changed();
    update();
}

QPainterPath ProductEducationTipArrow::outline(QSizeF size, bool pointsUp)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Pointing up the base lies at the bottom; pointing down the same shape is mirrored.
    const auto y = [&](qreal up) { return pointsUp ? up : h - up; };
    // Widths are fractions of the item, while the heights near the tip are fixed units. The middle
    // curve peaks at 0.5, so a border 1 wide reaches 0 and stays inside the item; with a height of
    // 10 pointing down, the peak lies at 9.5.
    QPainterPath path(QPointF(0, y(h)));
    path.quadTo(QPointF(0.3 * w, y(h)), QPointF(0.44 * w, y(1.4)));
    path.quadTo(QPointF(0.5 * w, y(-0.4)), QPointF(0.56 * w, y(1.4)));
    path.quadTo(QPointF(0.7 * w, y(h)), QPointF(w, y(h)));
    return path;
}

void ProductEducationTipArrow::paint(QPainter *painter)
{
    const QPainterPath path = outline(size(), _pointsUp);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath closed = path;
    // Only the copy is closed, for the fill; stroking it would draw a border across the base.
    closed.closeSubpath();
    painter->fillPath(closed, _fill);
    QPen pen(_border, 1);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(path, pen);
}

} // namespace osvara::shared
