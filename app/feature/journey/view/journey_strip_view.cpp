/*
 * Draws a month strip as rounded tiles inside a Qt Quick item. Each setter ignores an equal value,
 * otherwise stores it, signals and asks for a repaint; paint() then hands the stored values to the
 * static paintStrip, which works on any painter and gets each fill from tileBrush. Tile side and
 * gap decide both the implicit height and the painted rows, so those sizes must change together.
 */
#include "feature/journey/view/journey_strip_view.h"

#include "core/theme/color_tokens.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace osvara::journey {

namespace {
constexpr qreal kGap = 4;
}

JourneyStripView::JourneyStripView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Needed here because setCompact(false) returns early on a new item and would leave the height
    // unset.
    updateHeight();
}

void JourneyStripView::setStrip(const JourneyStripData &strip)
{
    if (_strip == strip)
        return;
    _strip = strip;
    emit stripChanged();
    update();
}

void JourneyStripView::setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    emit darkChanged();
    update();
}

void JourneyStripView::setCompact(bool compact)
{
    if (_compact == compact)
        return;
    _compact = compact;
    // Runs before the signal, so handlers of compactChanged already see the new height.
    updateHeight();
    emit compactChanged();
    update();
}

void JourneyStripView::updateHeight()
{
    const qreal side = _compact ? 10 : 13;
    // Two rows and one gap: 2 * 13 + 4 = 30, or 2 * 10 + 4 = 24 when compact.
    setImplicitHeight(2 * side + kGap);
}

QBrush JourneyStripView::tileBrush(const JourneyStripCell &cell, const QRectF &tile, bool dark)
{
    const core::ColorTokens &tokens = core::ColorTokens::of(dark);
    switch (cell.shade) {
    case 1:
        return tokens.violet45;
    case 2:
        return tokens.violet66;
    case 3: {
        QLinearGradient g(tile.topLeft(), tile.bottomRight());
        g.setColorAt(0, tokens.violet80);
        g.setColorAt(1, tokens.violet64b);
        return g;
    }
    // Shade 0 and any value outside 1 to 3 count as empty.
    default: {
        QColor empty = tokens.neutral21d;
        if (cell.outsideTracking)
            empty.setAlphaF(0.35f);
        return empty;
    }
    }
}

void JourneyStripView::paintStrip(QPainter &painter, const QSizeF &size, const JourneyStrip &strip,
                                  bool compact, bool dark)
{
    // Guards the division by columns below.
    if (strip.columns <= 0)
        return;
    const qreal side = compact ? 10 : 13;
    const qreal radius = compact ? 3 : 4;
    const qreal column = size.width() / strip.columns;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const JourneyStripCell &cell : strip.cells) {
        // Day 0 marks a slot without a day; it stays blank but keeps its place.
        if (cell.day == 0)
            continue;
        // Centres the tile in its column. At width 320 with 16 columns, a column is 20 wide, so a
        // 13 px tile at column 2, row 1 starts at x = 40 + 3.5 and y = 17.
        const QRectF tile(cell.column * column + (column - side) / 2, cell.row * (side + kGap), side, side);
        QPainterPath p;
        p.addRoundedRect(tile, radius, radius);
        painter.fillPath(p, tileBrush(cell, tile, dark));
    }
    painter.restore();
}

void JourneyStripView::paint(QPainter *painter)
{
    paintStrip(*painter, size(), _strip.strip, _compact, _dark);
}

} // namespace osvara::journey
