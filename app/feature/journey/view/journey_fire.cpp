/*
 * Draws a flame from fixed Bézier outlines and repaints the item when one of its two flags
 * changes. paint() only hands the item's size and flags to the static paintFlame(), which holds
 * all the drawing and reads no item state, so it can paint on a QPainter that belongs to something
 * else. Four filled shapes are laid over one another from back to front, and a lit flame gets one
 * stroke on top.
 */
#include "feature/journey/view/journey_fire.h"

#include "core/theme/color_tokens.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <initializer_list>

namespace osvara::journey {

namespace {

// One cubic segment without its start point: it begins where the segment before it ended, so a
// list of these forms one unbroken line.
struct Curve {
    QPointF c1, c2, end;
};

// Builds an outline by chaining the curves from `start`. Pass closed = false for a path that is
// stroked, because closing it would draw a straight line from its end back to its start.
QPainterPath pathOf(QPointF start, std::initializer_list<Curve> curves, bool closed = true)
{
    QPainterPath p(start);
    for (const Curve &c : curves)
        p.cubicTo(c.c1, c.c2, c.end);
    if (closed)
        p.closeSubpath();
    return p;
}

// The two points are in the painter's logical coordinates and not relative to the shape being
// filled; stop positions run from 0 to 1 along the line between them.
QLinearGradient gradient(QPointF from, QPointF to, std::initializer_list<std::pair<qreal, QColor>> stops)
{
    QLinearGradient g(from, to);
    for (const auto &[at, color] : stops)
        g.setColorAt(at, color);
    return g;
}

} // namespace

JourneyFire::JourneyFire(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void JourneyFire::setLit(bool lit)
{
    if (_lit == lit)
        return;
    _lit = lit;
    emit litChanged();
    update();
}

void JourneyFire::setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    emit darkChanged();
    update();
}

void JourneyFire::paint(QPainter *painter)
{
    paintFlame(*painter, size(), _lit, _dark);
}

void JourneyFire::paintFlame(QPainter &painter, const QSizeF &size, bool lit, bool dark)
{
    const core::ColorTokens &tokens = core::ColorTokens::of(dark);
    // Pairs with restore() at the end, so the caller gets its own transform, pen and brush back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on all coordinates are in the 100 × 100 square. The axes scale separately: a size
    // of 50 × 200 gives factors 0.5 and 2, so the flame stretches with the item and does not keep
    // its proportions.
    painter.scale(size.width() / 100.0, size.height() / 100.0);
    painter.setPen(Qt::NoPen);
    const QPointF topLeft(0, 0), bottomRight(100, 100), bottom(0, 100);

    // The last curve ends on the start point (51, 2), so closing the path adds no visible edge.
    // The other filled outlines keep the same rule, and an edited one should too.
    const QPainterPath outer = pathOf({51, 2}, {{{58, 18}, {71, 27}, {70, 43}},
                                                {{70, 51}, {67, 57}, {62, 62}},
                                                {{72, 58}, {78, 49}, {78, 38}},
                                                {{89, 49}, {95, 62}, {92, 75}},
                                                {{89, 91}, {73, 100}, {52, 100}},
                                                {{28, 100}, {10, 86}, {10, 65}},
                                                {{10, 48}, {21, 36}, {35, 20}},
                                                {{34, 34}, {38, 45}, {47, 51}},
                                                {{55, 40}, {58, 23}, {51, 2}}});
    painter.setBrush(
        lit ? gradient(topLeft, bottomRight,
                       {{0, tokens.violet94},
                        {0.28, tokens.violet80b},
                        {0.67, tokens.violet65},
                        {1, tokens.violet44}})
            : gradient(topLeft, bottomRight,
                       {{0, tokens.neutral37c}, {0.55, tokens.neutral28}, {1, tokens.neutral20g}}));
    painter.drawPath(outer);

    const QPainterPath shade = pathOf({61, 24}, {{{72, 36}, {74, 48}, {67, 59}},
                                                 {{76, 55}, {81, 47}, {79, 39}},
                                                 {{90, 51}, {95, 63}, {92, 76}},
                                                 {{89, 89}, {77, 97}, {63, 99}},
                                                 {{73, 87}, {76, 75}, {70, 64}},
                                                 {{65, 55}, {63, 44}, {61, 24}}});
    painter.setBrush(lit ? tokens.violet36Alpha20 : tokens.neutral20gAlpha15);
    painter.drawPath(shade);

    const QPainterPath inner = pathOf({50, 45}, {{{54, 58}, {65, 64}, {66, 75}},
                                                 {{67, 86}, {59, 94}, {49, 94}},
                                                 {{37, 94}, {29, 86}, {30, 75}},
                                                 {{31, 65}, {39, 59}, {43, 50}},
                                                 {{43, 59}, {47, 65}, {52, 68}},
                                                 {{57, 63}, {57, 54}, {50, 45}}});
    // This gradient runs over the full height of the square while the shape only begins at y = 45.
    // The lit middle stop at 0.5 lies at y = 50, so nearly the whole shape shows the blend from
    // the second colour to the third.
    painter.setBrush(
        lit ? gradient(topLeft, bottom, {{0, tokens.violet98}, {0.5, tokens.violet89b}, {1, tokens.violet71}})
            : gradient(topLeft, bottom, {{0, tokens.neutral43}, {1, tokens.neutral29b}}));
    painter.drawPath(inner);

    const QPainterPath core = pathOf({50, 68}, {{{52, 74}, {58, 77}, {56, 83}},
                                                {{55, 89}, {50, 92}, {46, 89}},
                                                {{41, 87}, {40, 82}, {42, 77}},
                                                {{44, 73}, {47, 71}, {50, 68}}});
    painter.setBrush(lit ? gradient(topLeft, bottomRight, {{0, tokens.violet74b}, {1, tokens.violet47}})
                         : gradient(topLeft, bottomRight, {{0, tokens.neutral33c}, {1, tokens.neutral21e}}));
    painter.drawPath(core);

    // The stroke needs a real pen in place of NoPen, and no brush, since drawPath() would also
    // fill an open path. Its width of 4 is in design units: on a 50 × 50 item it is 2 units wide.
    if (lit) {
        QPen pen(tokens.violet97Alpha65, 4);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(pathOf({34, 30}, {{{27, 39}, {22, 49}, {22, 59}}}, false));
    }
    painter.restore();
}

} // namespace osvara::journey
