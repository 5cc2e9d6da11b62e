/*
 * Draws a fixed line figure, with coordinates given directly in the design space. paint fits that
 * space into the item and paintFigure draws the limbs, the body, the neck and the head in that
 * order, all with one pen.
 */
#include "feature/onboarding/view/art/welcome_figure_painter.h"

#include "feature/onboarding/view/art/onboarding_art_paint.h"

namespace osvara::onboarding {

using namespace art;

WelcomeFigurePainter::WelcomeFigurePainter(QQuickItem *parent) : OnboardingArtItem(parent) {}

void WelcomeFigurePainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    fitUniform(*painter, size(), {designWidth, designHeight});
    paintFigure(*painter, dark());
}

void WelcomeFigurePainter::paintFigure(QPainter &painter, bool dark)
{
    const QPen line = linePen(lineInk(dark), 1.3);
    const QColor background = ground(dark);
    const auto polyline = [&](std::initializer_list<QPointF> points) {
        // Each call leaves the painter without a brush, so the ground fill can be set only after
        // the last limb.
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF(QList<QPointF>(points)));
    };
    painter.setPen(line);

    // Limbs first, so that the body and the head sit over their joints.
    polyline({{88, 110}, {78, 141}, {66, 172}});
    polyline({{58, 172}, {68, 172}});
    polyline({{102, 110}, {112, 141}, {120, 172}});
    polyline({{118, 172}, {131, 172}});
    polyline({{84, 60}, {71, 86}, {66, 107}});
    polyline({{108, 60}, {124, 79}, {139, 64}});

    QPainterPath body(QPointF(82, 56));
    body.quadTo(QPointF(96, 50), QPointF(110, 56));
    body.lineTo(QPointF(106, 113));
    body.lineTo(QPointF(84, 113));
    body.closeSubpath();
    // The fill hides the limb ends: the legs start at y 110, inside a body that reaches down to
    // 113.
    painter.setBrush(background);
    painter.drawPath(body);

    // The neck starts at y 45, the lowest point of the head's circle (30 + 15).
    painter.drawLine(QPointF(96, 45), QPointF(96, 51));
    painter.drawEllipse(QPointF(96, 30), 15, 15);
}

} // namespace osvara::onboarding
