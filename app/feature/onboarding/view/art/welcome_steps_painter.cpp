/*
 * Draws a line scene in two stages taken from t: the stairs grow along one path until 0.8, then
 * the flag and glints appear together in the last fifth. setT stores a changed value and schedules
 * a repaint, and paintScene works out both stages afresh each time.
 */
#include "feature/onboarding/view/art/welcome_steps_painter.h"

#include "feature/onboarding/view/art/onboarding_art_paint.h"

namespace osvara::onboarding {

using namespace art;

WelcomeStepsPainter::WelcomeStepsPainter(QQuickItem *parent) : OnboardingArtItem(parent) {}

void WelcomeStepsPainter::setT(double t)
{
    if (t == _t)
        return;
    _t = t;
    emit tChanged();
    update();
}

void WelcomeStepsPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    fitUniform(*painter, size(), {designWidth, designHeight});
    paintScene(*painter, _t, dark());
}

void WelcomeStepsPainter::paintScene(QPainter &painter, double t, bool dark)
{
    const QPen line = linePen(lineInk(dark), 1.3);
    painter.setBrush(Qt::NoBrush);

    // The path starts at the bottom left, so the line runs along the ground before it climbs steps
    // 30 wide and 26 high.
    QPainterPath stairs(QPointF(22, 176));
    for (const QPointF p : {QPointF(187, 176), QPointF(187, 150), QPointF(217, 150), QPointF(217, 124),
                            QPointF(247, 124), QPointF(247, 98), QPointF(281, 98)})
        stairs.lineTo(p);
    const QPolygonF drawn = firstPart(stairs, clamp01(t / 0.8));
    // A line needs two points; with fewer there is nothing to draw yet.
    if (drawn.size() > 1) {
        painter.setPen(line);
        painter.drawPolyline(drawn);
    }

    const double f = clamp01((t - 0.8) / 0.2);
    if (f <= 0)
        return;
    painter.setPen(line);
    // The pole grows upwards from the top step: at t = 0.9, f is 0.5 and its tip is at 72.5. The
    // flag does not move, it only fades in at its final height.
    painter.drawLine(QPointF(259, 98), QPointF(259, 98 - 51 * f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(core::ColorTokens::of(dark).neutral100, f));
    painter.drawPolygon(QPolygonF{QPointF(259, 47), QPointF(282, 54), QPointF(259, 65)});
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line);
    // Each glint is a cross that grows from its centre to 10 units across.
    const double arm = 5 * f;
    for (const QPointF c : {QPointF(38, 55), QPointF(224, 28), QPointF(287, 132)}) {
        painter.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
        painter.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
    }
}

} // namespace osvara::onboarding
