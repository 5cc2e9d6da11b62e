/*
 * Paints a coloured ring whose gradient is rotated by the progress value. The setters share one
 * path that stores a new value, emits the common changed() signal and schedules a repaint; nothing
 * here advances the progress, so the animation has to come from outside.
 */
#include "feature/chat/view/glowing_border.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace osvara::chat {

GlowingBorder::GlowingBorder(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// Equal values stop here, which spares a repaint and ends binding loops. As one signal serves all
// properties, a change to one re-evaluates bindings on the others too.
void GlowingBorder::setAndUpdate(auto &field, auto value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
    update();
}

void GlowingBorder::setProgress(qreal progress)
{
    setAndUpdate(_progress, progress);
}

void GlowingBorder::setBorderRadius(qreal radius)
{
    setAndUpdate(_borderRadius, radius);
}

void GlowingBorder::setStrokeWidth(qreal width)
{
    setAndUpdate(_strokeWidth, width);
}

void GlowingBorder::setColors(const QList<QColor> &colors)
{
    setAndUpdate(_colors, colors);
}

void GlowingBorder::setActive(bool active)
{
    setAndUpdate(_active, active);
}

QPainterPath GlowingBorder::ringPath(QSizeF size, qreal borderRadius, qreal strokeWidth)
{
    // The pen is centred on the path, so half its width falls outside. For 100 by 40, radius 18
    // and stroke 2, the path runs from (1, 1) to (99, 39) with corners of 17.
    const qreal half = strokeWidth / 2;
    const QRectF rect = QRectF(QPointF(0, 0), size).adjusted(half, half, -half, -half);
    const qreal corner = std::max<qreal>(0, borderRadius - half);
    QPainterPath path;
    path.addRoundedRect(rect, corner, corner);
    return path;
}

void GlowingBorder::paint(QPainter *painter)
{
    if (!_active || _colors.isEmpty())
        return;
    const QSizeF size(width(), height());
    // QConicalGradient runs counter-clockwise from its angle; the ring turns clockwise from 0,
    // so the stops are laid out mirrored: position p sits at 1 - p, starting from -progress.
    QConicalGradient gradient(QPointF(size.width() / 2, size.height() / 2), -_progress * 360.0);
    const qsizetype n = _colors.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Five colours get positions 0, 0.25, 0.5, 0.75 and 1, stored as stops 1 down to 0. A
        // single colour takes position 0, avoiding a division by zero. First and last colour meet
        // at the seam, so differing ends show a hard edge there.
        const qreal at = n == 1 ? 0 : qreal(i) / qreal(n - 1);
        gradient.setColorAt(1.0 - at, _colors.at(i));
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QBrush(gradient), _strokeWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ringPath(size, _borderRadius, _strokeWidth));
}

} // namespace osvara::chat
