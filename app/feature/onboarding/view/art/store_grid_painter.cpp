/*
 * Computes a whole frame from the single number x, so frames can be painted for any value in any
 * order. A new value schedules a repaint; paint then fits the design space into the item and
 * paintScene draws the frame first and the tiles over it. Three curves drive the picture: gather
 * moves and straightens the tiles, tagLevel fades the tags and frameLevel fades and shrinks the
 * frame. Their ranges overlap only in part, which gives the loop its sequence.
 */
#include "feature/onboarding/view/art/store_grid_painter.h"

#include "feature/onboarding/view/art/onboarding_art_paint.h"
#include "shared/shared_fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <array>

namespace osvara::onboarding {

using namespace art;

namespace {

constexpr double tileSide = 40;

// The Lucide glyphs: pencil, image, mic, code, sparkles, search, video, palette, languages.
const std::array<StoreGridPainter::Tool, StoreGridPainter::toolCount> tools{{
    {0xE1F9, {-100, -96}, -8, "$20"},
    {0xE0F6, {0, -112}, 6, "$30"},
    {0xE118, {98, -90}, 10, "$22"},
    {0xE093, {-112, 4}, 4, "$20"},
    {0xE412, {0, 0}, 0, nullptr},
    {0xE151, {110, 8}, -6, "$20"},
    {0xE1A5, {-90, 100}, -4, "$35"},
    {0xE1DD, {4, 112}, 8, "$15"},
    {0xE0FE, {100, 98}, -10, "$10"},
}};

QFont iconFont()
{
    // Registration comes first because Qt can match a family by name only once it knows the font.
    shared::registerSharedFonts();
    QFont font(QStringLiteral("lucide"));
    font.setPixelSize(19);
    // Without merging, Qt does not fill in a missing glyph from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont priceFont()
{
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

const StoreGridPainter::Tool &StoreGridPainter::tool(int index)
{
    // A negative index turns into a huge size_t, so at() throws for it just as for one past the
    // end.
    return tools.at(size_t(index));
}

double StoreGridPainter::gather(double x)
{
    // A rise over 0.27 to 0.58 times a fall over 0.91 to 1: the level is 0 at both ends, so the
    // loop restarts without a jump.
    return easeInOutCubic(clamp01((x - 0.27) / 0.31)) * (1 - easeInOutCubic(clamp01((x - 0.91) / 0.09)));
}

double StoreGridPainter::tagLevel(double x)
{
    // Falls over 0.12 to 0.26, just before the tiles set off at 0.27, and rises again over 0.93 to
    // 1 while they are still scattering.
    return clamp01(1 - clamp01((x - 0.12) / 0.14) + clamp01((x - 0.93) / 0.07));
}

double StoreGridPainter::frameLevel(double x)
{
    return clamp01((x - 0.51) / 0.12) * (1 - clamp01((x - 0.88) / 0.1));
}

QRectF StoreGridPainter::toolTile(int index, double x)
{
    const double g = gather(x);
    const int column = index % 3;
    const int row = index / 3;
    // Offsets are from the centre of the design space. Index 5 is column 2, row 1, so its place is
    // (48, 0); a step of 48 leaves 8 between tiles of 40.
    const QPointF grid((column - 1) * 48.0, (row - 1) * 48.0);
    const QPointF offset = tool(index).scattered + (grid - tool(index).scattered) * g;
    // 120 is the centre, 140, less half a tile, which turns the centre offset into a top-left
    // corner.
    return {120 + offset.x(), 120 + offset.y(), tileSide, tileSide};
}

double StoreGridPainter::toolTilt(int index, double x)
{
    return tool(index).tilt * (1 - gather(x));
}

StoreGridPainter::StoreGridPainter(QQuickItem *parent) : OnboardingArtItem(parent) {}

void StoreGridPainter::setValue(double value)
{
    if (value == _value)
        return;
    _value = value;
    emit valueChanged();
    update();
}

void StoreGridPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    fitUniform(*painter, size(), {designSide, designSide});
    paintScene(*painter, _value, dark());
}

void StoreGridPainter::paintScene(QPainter &p, double x, bool dark)
{
    const QColor ink = core::ColorTokens::of(dark).neutral96e;
    const QColor background = ground(dark);
    const double v = frameLevel(x);
    if (v > 0) {
        p.save();
        p.translate(140, 140);
        // The frame shrinks from 1.16 to its full-level size, 156 across, which leaves 10 on each
        // side of the 136 wide grid.
        const double s = 1.16 - 0.16 * v;
        p.scale(s, s);
        p.setPen(linePen(withOpacity(ink, v), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(-78, -78, 156, 156), 30, 30);
        p.restore();
    }

    const QFont icons = iconFont();
    const QFont prices = priceFont();
    const QFontMetricsF priceMetrics(prices);
    const double e = tagLevel(x);
    for (int i = 0; i < toolCount; ++i) {
        const QRectF tile = toolTile(i, x);
        p.save();
        // With the origin at the tile's centre, the tile turns about itself and its tag turns with
        // it.
        p.translate(tile.center());
        p.rotate(toolTilt(i, x));
        const QRectF local(-tileSide / 2, -tileSide / 2, tileSide, tileSide);
        p.setPen(linePen(ink, 1.5));
        p.setBrush(background);
        p.drawRoundedRect(local, 11, 11);
        p.setFont(icons);
        p.setPen(ink);
        p.drawText(local, Qt::AlignCenter, QString::fromUcs4(&tools[size_t(i)].glyph, 1));
        if (tools[size_t(i)].price && e > 0) {
            const QString price = QString::fromLatin1(tools[size_t(i)].price);
            // The metrics come from the font the price is drawn in, so the pill follows the text
            // with 5 to spare on each side.
            const QSizeF pill(priceMetrics.horizontalAdvance(price) + 10, 10 + 4);
            // The pill's top-right corner sits 13 above and 15 beyond the tile's.
            const QRectF tag(QPointF(local.right() + 15 - pill.width(), local.top() - 13 + (1 - e) * 14),
                             pill);
            // This opacity would carry over to the next tile if the restore below did not undo it.
            p.setOpacity(e);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawRoundedRect(tag, 5, 5);
            p.setFont(prices);
            p.setPen(background);
            p.drawText(tag, Qt::AlignCenter, price);
        }
        p.restore();
    }
}

} // namespace osvara::onboarding
