/*
 * Draws the laurel by computing leaf positions for the right side and painting them twice, the
 * second time mirrored. Painting first fits the design space to the item, then draws in design
 * coordinates.
 */
#include "feature/onboarding/view/art/laurel_painter.h"

#include "feature/onboarding/view/art/onboarding_art_paint.h"

#include <numbers>

namespace osvara::onboarding {

using namespace art;

LaurelPainter::LaurelPainter(QQuickItem *parent) : OnboardingArtItem(parent) {}

QPointF LaurelPainter::leafCentre(int j)
{
    // u runs from 0 at the lowest leaf to 1 at the top: leaf 0 sits at (251, 105), leaf 3 bulges
    // out to (261, 63.5) and leaf 6 returns to (251, 22).
    const double u = j / 6.0;
    return {designWidth / 2 + 111 + 10 * std::sin(std::numbers::pi * u), 105 - 83 * u};
}

double LaurelPainter::leafTurn(int j)
{
    return 0.55 * (j / 6.0) - 0.65;
}

void LaurelPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    fitUniform(*painter, size(), {designWidth, designHeight});
    paintLaurel(*painter, dark());
}

void LaurelPainter::paintLaurel(QPainter &p, bool dark)
{
    p.setPen(Qt::NoPen);
    p.setBrush(core::ColorTokens::of(dark).neutral74d);
    for (const double side : {1.0, -1.0}) {
        p.save();
        // The left-hand side is the right-hand one mirrored about the centre line.
        p.translate(designWidth / 2, 0);
        // A side of -1 maps x to 280 - x, so 251 lands on 29.
        p.scale(side, 1);
        p.translate(-designWidth / 2, 0);
        for (int j = 0; j < leavesPerSide; ++j) {
            p.save();
            p.translate(leafCentre(j));
            p.rotate(leafTurn(j) * 180 / std::numbers::pi);
            p.drawEllipse(QRectF(-5, -11, 10, 22));
            p.restore();
        }
        p.restore();
    }
}

} // namespace osvara::onboarding
