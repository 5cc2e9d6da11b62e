/*
 * Paints placeholder rows with a gradient whose position depends on a phase set from outside;
 * there is no timer here. The setters repaint only on a real change, and paint() asks band() for
 * one brush that the bars and tiles of all rows share.
 */
#include "feature/journey/view/journey_loading_shimmer.h"

#include "core/theme/color_tokens.h"

#include <QLinearGradient>

namespace osvara::journey {

JourneyLoadingShimmer::JourneyLoadingShimmer(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents, true);
    // Three rows of 58 plus the two separator lines of 1 between them, 176 in all; it must agree
    // with the row height and spacing used in paint().
    setImplicitHeight(3 * 58 + 2);
}

void JourneyLoadingShimmer::setPhase(qreal phase)
{
    // While motion is reduced, an animation that keeps writing the phase has no effect.
    if (_reduceMotion)
        phase = 0;
    if (qFuzzyCompare(_phase, phase))
        return;
    _phase = phase;
    emit phaseChanged();
    update();
}

void JourneyLoadingShimmer::setReduceMotion(bool reduce)
{
    if (_reduceMotion == reduce)
        return;
    _reduceMotion = reduce;
    emit reduceMotionChanged();
    if (reduce)
        setPhase(0);
    update();
}

void JourneyLoadingShimmer::setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    emit darkChanged();
    update();
}

QLinearGradient JourneyLoadingShimmer::band(qreal width, qreal phase, bool dark)
{
    const core::ColorTokens &tokens = core::ColorTokens::of(dark);
    // The band travels from left of the item to right of it.
    const qreal centre = -width * 0.5 + phase * width * 2;
    QLinearGradient g(centre - width * 0.3, 0, centre + width * 0.3, 0);
    g.setColorAt(0, tokens.neutral21d);
    g.setColorAt(0.5, tokens.neutral29);
    g.setColorAt(1, tokens.neutral21d);
    return g;
}

void JourneyLoadingShimmer::paint(QPainter *painter)
{
    // Three rows shaped like linked work: a square tile, a long bar (77% of the text area, then
    // 58%, then 77%) and a short bar at the end, all filled with the moving band.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QBrush brush(band(width(), _reduceMotion ? 0 : _phase, _dark));
    const qreal rowHeight = 58, tile = 34, inset = 12;
    for (int row = 0; row < 3; ++row) {
        const qreal top = row * (rowHeight + 1);
        // At a width of 300 the text starts at 58 and gets 182, which leaves 12 free before the
        // short bar at 252. The clamp keeps a narrow item from getting a negative width.
        const qreal textLeft = inset + tile + 12, textWidth = qMax<qreal>(0, width() - textLeft - 60);
        painter->setBrush(brush);
        painter->drawRoundedRect(QRectF(inset, top + (rowHeight - tile) / 2, tile, tile), 8, 8);
        painter->drawRoundedRect(
            QRectF(textLeft, top + rowHeight / 2 - 6, textWidth * (row == 1 ? 0.58 : 0.77), 12), 6, 6);
        painter->drawRoundedRect(QRectF(width() - 48, top + rowHeight / 2 - 5, 32, 10), 5, 5);
        if (row < 2) {
            painter->setBrush(core::ColorTokens::of(_dark).neutral21d);
            painter->drawRect(QRectF(textLeft, top + rowHeight, width() - textLeft, 1));
        }
    }
}

} // namespace osvara::journey
