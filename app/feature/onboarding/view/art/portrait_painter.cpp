/*
 * Draws a small card portrait whose variations all follow from one index. The index picks the skin
 * tone, its parity picks the hair, and the value 3 adds glasses. Painting fits the design space to
 * the item and hands over to a static routine, which needs only a painter, an index and the theme.
 * Shapes are layered from the back: card, face, shoulders, features, hair, glasses.
 */
#include "feature/onboarding/view/art/portrait_painter.h"

#include "feature/onboarding/view/art/onboarding_art_paint.h"

namespace osvara::onboarding {

using namespace art;

PortraitPainter::PortraitPainter(QQuickItem *parent) : OnboardingArtItem(parent) {}

QColor PortraitPainter::skinTone(int index, bool dark)
{
    const core::ColorTokens &tokens = core::ColorTokens::of(dark);
    const QColor tones[] = {tokens.neutral62d, tokens.neutral85b, tokens.neutral47b, tokens.neutral71};
    // The remainder of a negative number is negative in C++, so 4 is added before the second one:
    // -1 gives 3, and 5 gives 1.
    return tones[((index % 4) + 4) % 4];
}

void PortraitPainter::setIndex(int index)
{
    if (index == _index)
        return;
    _index = index;
    emit indexChanged();
    update();
}

void PortraitPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    fitUniform(*painter, size(), {designWidth, designHeight});
    paintPortrait(*painter, _index, dark());
}

void PortraitPainter::paintPortrait(QPainter &p, int index, bool dark)
{
    const core::ColorTokens &tokens = core::ColorTokens::of(dark);
    const QColor card = tokens.neutral13c;
    const QPen light = linePen(tokens.neutral88, 1.5);
    const QPen cardLine = linePen(card, 1.5);

    p.setPen(Qt::NoPen);
    p.setBrush(card);
    p.drawRoundedRect(QRectF(0, 0, designWidth, designHeight), 25, 25);
    p.setBrush(skinTone(index, dark));
    p.drawEllipse(QRectF(QPointF(18, 17), QPointF(47, 54)));

    // Without clearing the brush, the open paths below would be filled with the skin tone.
    p.setBrush(Qt::NoBrush);
    p.setPen(light);
    QPainterPath shoulders(QPointF(10, 76));
    shoulders.quadTo(QPointF(12, 55), QPointF(32, 55));
    shoulders.quadTo(QPointF(53, 55), QPointF(56, 76));
    p.drawPath(shoulders);

    p.setPen(cardLine);
    p.drawLine(QPointF(25, 33), QPointF(28, 33));
    p.drawLine(QPointF(37, 33), QPointF(40, 33));
    QPainterPath smile;
    const QRectF mouth(QPointF(28, 38), QPointF(38, 45));
    // Moving to the arc's start first avoids a line from the path's origin; the sweep of -180 runs
    // along the lower half and makes the smile.
    smile.arcMoveTo(mouth, 0);
    smile.arcTo(mouth, 0, -180);
    p.drawPath(smile);

    p.setPen(light);
    QPainterPath hair;
    if (index % 2 != 0) {
        const QRectF crown(QPointF(17, 13), QPointF(48, 39));
        hair.arcMoveTo(crown, 0);
        // A positive sweep goes over the top, giving a crown above the straight band at y = 20.
        hair.arcTo(crown, 0, 180);
        hair.moveTo(20, 20);
        hair.lineTo(46, 20);
    } else {
        hair.moveTo(16, 34);
        hair.quadTo(QPointF(10, 10), QPointF(32, 12));
        hair.quadTo(QPointF(56, 10), QPointF(49, 39));
        hair.lineTo(42, 22);
        hair.quadTo(QPointF(27, 31), QPointF(18, 24));
    }
    p.drawPath(hair);

    // Compared with the index itself, not the wrapped one: 7 shares the tone of 3 but has no
    // glasses.
    if (index == 3) {
        p.setPen(cardLine);
        p.drawEllipse(QPointF(26, 33), 6, 6);
        p.drawEllipse(QPointF(39, 33), 6, 6);
    }
}

} // namespace osvara::onboarding
