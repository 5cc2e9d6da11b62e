#include "feature/chat/view/activity_shimmer_painter.h"

#include <QLinearGradient>
#include <QPainter>

namespace osvara::chat {

ActivityShimmerPainter::ActivityShimmerPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ActivityShimmerPainter::setProgress(qreal progress)
{
    if (qFuzzyCompare(progress, _progress))
        return;
    _progress = progress;
    emit progressChanged();
    update();
}

void ActivityShimmerPainter::setHighlight(const QColor &color)
{
    if (color == _highlight)
        return;
    _highlight = color;
    emit highlightChanged();
    update();
}

void ActivityShimmerPainter::paint(QPainter *painter)
{
    const qreal w = width();
    if (w <= 0 || height() <= 0)
        return;
    // The band is 40% of the width wide; it enters from the left and leaves to the right.
    const qreal band = w * 0.4;
    const qreal centre = -band + _progress * (w + 2 * band);
    QLinearGradient gradient(centre - band / 2, 0, centre + band / 2, 0);
    QColor clear = _highlight;
    clear.setAlpha(0);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(0.5, _highlight);
    gradient.setColorAt(1, clear);
    painter->fillRect(QRectF(0, 0, w, height()), gradient);
}

} // namespace osvara::chat
