/*
 * Paints one of two animated pictures over a shared grid, chosen by the milestone flag and
 * advanced by t. The setters signal and schedule a repaint on a real change, and painting derives
 * everything from the current values, so no animation state is kept between frames. Design points
 * go through one mapping into the box, while radii and pen widths bypass it.
 */
#include "feature/onboarding/view/art/onboarding_path_painter.h"

#include "feature/onboarding/view/art/onboarding_art_paint.h"

#include <array>
#include <numbers>

namespace osvara::onboarding {

using namespace art;

namespace {

// These are also the end points of the two curves in paint, so both must be changed together to
// keep the marks on the path.
const std::array<QPointF, 3> milestones{QPointF(38, 182), QPointF(150, 119), QPointF(261, 51)};

} // namespace

OnboardingPathPainter::OnboardingPathPainter(QQuickItem *parent) : OnboardingArtItem(parent) {}

void OnboardingPathPainter::setT(double t)
{
    if (t == _t)
        return;
    // The value is stored as given; the curves that use it clamp their own progress.
    _t = t;
    emit tChanged();
    update();
}

void OnboardingPathPainter::setMilestone(bool milestone)
{
    if (milestone == _milestone)
        return;
    _milestone = milestone;
    emit milestoneChanged();
    update();
}

QPointF OnboardingPathPainter::place(QPointF design, QSizeF box)
{
    // In a box of 400 x 460 the point (150, 115) lands on (200, 230): x is shifted by 50, y is
    // doubled.
    return {design.x() + (box.width() - designWidth) / 2, design.y() * box.height() / designHeight};
}

double OnboardingPathPainter::milestoneScale(int index, double t)
{
    // Milestones start at t = 0, 0.36 and 0.72 and take 0.25 each, so the last is finished at
    // 0.97. The easing passes 1 briefly before settling.
    const double p = clamp01((t - 0.36 * index) / 0.25);
    return p <= 0 ? 0 : easeOutBack(p);
}

void OnboardingPathPainter::paint(QPainter *painter)
{
    QPainter &p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF box = size();
    const auto at = [box](double x, double y) { return place({x, y}, box); };
    const core::ColorTokens &tokens = core::ColorTokens::of(dark());
    const QColor lineColor = lineInk(dark());
    const QColor background = ground(dark());

    QPen grid(tokens.neutral19f, 1.15);
    grid.setCapStyle(Qt::RoundCap);
    p.setPen(grid);
    for (double x = 30; x <= 270; x += 60)
        p.drawLine(at(x, 12), at(x, 218));
    for (double y = 25; y <= 205; y += 60)
        p.drawLine(at(12, y), at(288, y));

    if (_milestone) {
        QPainterPath path(at(38, 182));
        path.cubicTo(at(118, 182), at(71, 119), at(150, 119));
        path.cubicTo(at(229, 119), at(177, 51), at(261, 51));
        const QPolygonF drawn = firstPart(path, _t);
        p.setBrush(Qt::NoBrush);
        // At t = 0 the partial outline is empty and no line is drawn.
        if (drawn.size() > 1) {
            p.setPen(linePen(lineColor, 1.6));
            p.drawPolyline(drawn);
        }
        for (int i = 0; i < int(milestones.size()); ++i) {
            const double s = milestoneScale(i, _t);
            if (s <= 0)
                continue;
            const QPointF c = at(milestones[i].x(), milestones[i].y());
            p.save();
            p.translate(c);
            p.scale(s, s);
            p.setPen(linePen(lineColor, 1.6));
            // The filled disc covers the path beneath it, which is why the milestones are drawn
            // after the line.
            p.setBrush(background);
            p.drawEllipse(QPointF(0, 0), 15, 15);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF{QPointF(-5, 0), QPointF(-1, 4), QPointF(6, -5)});
            p.restore();
        }
        return;
    }

    const QPointF centre(150, 115);
    // The rays run from a dim grey to the theme's brightest ink.
    const QColor from = tokens.neutral25e;
    const QColor to = tokens.neutral100;
    for (int i = 0; i < 8; ++i) {
        // Each ray starts 0.055 after the one before and grows for 0.5 of t; the last starts at
        // 0.385 and is full at 0.885.
        const double c = clamp01((_t - 0.055 * i) / 0.5);
        if (c <= 0)
            continue;
        // The share ends at 7/8, so the last ray comes close to the brightest ink without reaching
        // it.
        const double share = i / 8.0;
        const QColor colour = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                                               float(from.greenF() + (to.greenF() - from.greenF()) * share),
                                               float(from.blueF() + (to.blueF() - from.blueF()) * share));
        // Rays are 45 degrees apart, the first pointing right and the next ones going clockwise,
        // since y grows downwards.
        const double angle = i * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        const QPointF start = centre + direction * 51;
        // The tip moves from 51 to 98 design units from the centre, so a half-grown ray ends at
        // 74.5.
        const QPointF tip = centre + direction * (51 + (98 - 51) * c);
        p.setPen(linePen(colour, 1.15));
        p.setBrush(Qt::NoBrush);
        p.drawLine(at(start.x(), start.y()), at(tip.x(), tip.y()));
        p.drawEllipse(at(tip.x(), tip.y()), 3 * c, 3 * c);
    }

    p.setPen(linePen(lineColor, 1.6));
    const QPointF topLeft = at(115, 80);
    const QPointF bottomRight = at(185, 150);
    // The ground fill hides the grid behind the portrait's frame.
    p.setBrush(background);
    p.drawRoundedRect(QRectF(topLeft, bottomRight), 17, 17);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at(150, 103), 8, 8);
    QPainterPath shoulders(at(134, 135));
    shoulders.lineTo(at(134, 131));
    shoulders.cubicTo(at(134, 112), at(166, 112), at(166, 131));
    shoulders.lineTo(at(166, 135));
    p.drawPath(shoulders);
}

} // namespace osvara::onboarding
