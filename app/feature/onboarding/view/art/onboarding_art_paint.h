#pragma once
// What the onboarding illustrations' painters share: the clamp and ease curves of their timings,
// the stroked line paints and the theme's ink and ground, fitting a design space into the painted
// box and drawing the first part of an outline by length.
#include "core/theme/app_colors.h"
#include "core/theme/color_tokens.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QSizeF>
#include <algorithm>
#include <cmath>

namespace osvara::onboarding::art {

inline double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

inline double easeOutCubic(double p)
{
    return 1 - std::pow(1 - p, 3);
}

inline double easeInOutCubic(double p)
{
    return p < 0.5 ? 4 * p * p * p : 1 - std::pow(-2 * p + 2, 3) / 2;
}

// Overshoots a little before it settles on 1.
inline double easeOutBack(double p)
{
    constexpr double c1 = 1.70158;
    constexpr double c3 = c1 + 1;
    return 1 + c3 * std::pow(p - 1, 3) + c1 * std::pow(p - 1, 2);
}

// A stroked paint with round joins and caps.
inline QPen linePen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The lines and marks of the illustrations: near white on the dark page, near black on the light.
inline QColor lineInk(bool dark)
{
    return core::ColorTokens::of(dark).neutral94b;
}

// The page the illustrations stand on; their filled shapes hide what lies under them in it.
inline QColor ground(bool dark)
{
    return core::AppColors::getThemeColor(dark).background;
}

inline QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(clamp01(opacity) * color.alphaF()));
    return color;
}

// Scales the design space uniformly into the box and centres it there.
inline void fitUniform(QPainter &painter, QSizeF box, QSizeF design)
{
    const double s = std::min(box.width() / design.width(), box.height() / design.height());
    if (!(s > 0))
        return;
    painter.translate((box.width() - design.width() * s) / 2, (box.height() - design.height() * s) / 2);
    painter.scale(s, s);
}

// The open outline (one subpath) from its start to the fraction of its length, as a polyline.
inline QPolygonF firstPart(const QPainterPath &path, double fraction)
{
    QPolygonF points;
    for (const QPolygonF &sub : path.toSubpathPolygons())
        points += sub;
    if (points.size() < 2 || fraction <= 0)
        return {};
    double total = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        total += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    double left = total * clamp01(fraction);
    QPolygonF out{points[0]};
    for (qsizetype i = 1; i < points.size() && left > 0; ++i) {
        const QPointF a = points[i - 1];
        const QPointF b = points[i];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (length <= left) {
            out << b;
            left -= length;
        } else {
            out << a + (b - a) * (left / length);
            left = 0;
        }
    }
    return out;
}

} // namespace osvara::onboarding::art
