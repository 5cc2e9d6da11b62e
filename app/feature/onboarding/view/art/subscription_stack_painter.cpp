/*
 * Draws the card stack for one value of t, with each part running over its own slice of 0 to 1
 * through eased. The setters store a changed input, announce it and schedule a repaint; paint fits
 * the design space and passes everything on to paintStack, which keeps no state. Drawing runs from
 * back to front: count label, back cards, then the front card with its contents.
 */
#include "feature/onboarding/view/art/subscription_stack_painter.h"

#include "feature/onboarding/view/art/onboarding_art_paint.h"

#include <QFont>
#include <numbers>

namespace osvara::onboarding {

using namespace art;

namespace {

constexpr double cardWidth = 194;
constexpr double cardHeight = 108;
constexpr double cardRadius = 13;

// The angle is in radians; dx and top say where the card ends up, top being its upper edge before
// the turn. It starts moving at start, from the front card's place.
struct BackCard {
    double angle;
    double dx;
    double start;
    double top;
};
// Drawn in this order, the last one nearest the front card.
constexpr BackCard backCards[] = {{-0.13, 2, 0.44, 124}, {0.09, -3, 0.32, 103}, {-0.045, 1, 0.20, 82}};

double eased(double t, double a, double b)
{
    // The clamp holds the result at its end values outside a to b, so a t beyond 0 to 1 is
    // harmless. The two bounds must differ, as their distance is the divisor.
    return easeOutCubic(clamp01((t - a) / (b - a)));
}

QPen outline(bool dark, double opacity)
{
    return linePen(withOpacity(core::ColorTokens::of(dark).neutral100, opacity), 2);
}

QFont labelFont(double pixelSize)
{
    QFont font;
    // Qt takes whole pixels here, so a fraction is cut off.
    font.setPixelSize(int(pixelSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

// One line of text centred vertically on y, laid out from the anchor as the alignment says.
void drawLabel(QPainter &p, const QString &text, double anchorX, double y, Qt::Alignment horizontal,
               const QFont &font, double opacity, bool dark)
{
    constexpr double span = 400;
    // The box is far larger than the labels and centred on the anchor; for right alignment its
    // right edge moves there instead, so an anchor of 226 gives a box from -174 to 226.
    QRectF box(anchorX - span / 2, y - span / 2, span, span);
    if (horizontal & Qt::AlignRight)
        box.moveRight(anchorX);
    p.setFont(font);
    p.setPen(withOpacity(core::ColorTokens::of(dark).neutral100, opacity));
    p.drawText(box, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

} // namespace

SubscriptionStackPainter::SubscriptionStackPainter(QQuickItem *parent) : OnboardingArtItem(parent) {}

void SubscriptionStackPainter::setT(double t)
{
    if (t == _t)
        return;
    _t = t;
    emit tChanged();
    update();
}

void SubscriptionStackPainter::setCountLabel(const QString &label)
{
    if (label == _countLabel)
        return;
    _countLabel = label;
    emit countLabelChanged();
    update();
}

void SubscriptionStackPainter::setMonthlyLabel(const QString &label)
{
    if (label == _monthlyLabel)
        return;
    _monthlyLabel = label;
    emit monthlyLabelChanged();
    update();
}

void SubscriptionStackPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    fitUniform(*painter, size(), {designWidth, designHeight});
    paintStack(*painter, _t, _countLabel, _monthlyLabel, dark());
}

void SubscriptionStackPainter::paintStack(QPainter &p, double t, const QString &countLabel,
                                          const QString &monthlyLabel, bool dark)
{
    const QColor background = ground(dark);
    if (!countLabel.isEmpty())
        drawLabel(p, countLabel, 150, 28, Qt::AlignHCenter, labelFont(17), eased(t, 0, 0.22), dark);

    const QRectF card(-cardWidth / 2, -cardHeight / 2, cardWidth, cardHeight);
    for (const BackCard &back : backCards) {
        // Each card takes 0.42 of t, so the last to start, at 0.44, arrives at 0.86.
        const double e = eased(t, back.start, back.start + 0.42);
        // Back cards have a fully opaque outline, so without this skip they would show at the
        // front card's place before it has appeared.
        if (e <= 0)
            continue;
        p.save();
        // (150, 113) is the front card's centre and 59 its top edge. A card with top 82 therefore
        // ends with its centre at 113 + 23 = 136.
        p.translate(150 + back.dx * e, 113 + (back.top - 59) * e);
        p.rotate(back.angle * e * 180 / std::numbers::pi);
        p.setPen(outline(dark, 1));
        p.setBrush(background);
        p.drawRoundedRect(card, cardRadius, cardRadius);
        p.restore();
    }

    const double f = eased(t, 0.04, 0.31);
    if (f <= 0)
        return;
    p.save();
    // The card starts 8 units low and rises as it fades in; the shift carries its contents along.
    p.translate(0, (1 - f) * 8);
    p.setPen(outline(dark, f));
    p.setBrush(background);
    p.drawRoundedRect(QRectF(QPointF(53, 59), QPointF(247, 167)), cardRadius, cardRadius);
    // The fill is switched off here, or the open arc below would be filled like a closed shape.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(88, 88), 12, 12);
    p.drawLine(QPointF(115, 86), QPointF(174, 86));
    p.drawLine(QPointF(115, 99), QPointF(155, 99));
    // Angles run clockwise on the screen from the right, so they enter Qt negated.
    QPainterPath renewal;
    const QRectF ring(QPointF(82, 117), QPointF(112, 147));
    // A new path starts at (0, 0), and arcTo would join that point to the arc with a line. Moving
    // to the arc's start first avoids it.
    renewal.arcMoveTo(ring, 117);
    // The negative sweep runs clockwise from 117 to -162 degrees and leaves a gap of 81.
    renewal.arcTo(ring, 117, -279);
    p.drawPath(renewal);
    p.drawPolyline(QPolygonF{QPointF(83, 123), QPointF(83, 117), QPointF(77, 118)});
    if (!monthlyLabel.isEmpty())
        drawLabel(p, monthlyLabel, 226, 137, Qt::AlignRight, labelFont(14), f, dark);
    p.restore();
}

} // namespace osvara::onboarding
