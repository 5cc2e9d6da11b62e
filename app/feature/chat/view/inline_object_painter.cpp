/*
 * Measures and paints the pictures set into answer text. Sizes and coordinates are logical units;
 * canvas() turns them into pixels and stores the ratio on the image, so the painting code does not
 * multiply by it. The measuring functions are used for layout before anything is painted, and the
 * painters must agree with them, or labels and images would no longer fit the space reserved for
 * them.
 */
#include "feature/chat/view/inline_object_painter.h"

#include "core/theme/color_tokens.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

constexpr double kChipMarginX = 6;
constexpr double kChipIcon = 14;
constexpr double kChipGap = 4;

// Rounds up so that a fraction of a pixel is not cut off: 18 high at ratio 1.25 gives 22.5, thus
// 23 pixels. At least one pixel is kept because a QImage of zero size is null and cannot be
// painted on. The fill is needed as new image memory is uninitialised.
QImage canvas(const QSizeF &size, double ratio)
{
    const QSize pixels(std::max(1, int(std::ceil(size.width() * ratio))),
                       std::max(1, int(std::ceil(size.height() * ratio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    return image;
}

void drawGlobe(QPainter &p, const QRectF &square, const core::ColorTokens &tokens)
{
    QPainterPath tile;
    // Proportions scale with the square: a 14 wide icon gets corners of 6 * 14 / 20 = 4.2 and a
    // globe 9.1 across, whose line would be 0.76 thick and is raised to 1.
    tile.addRoundedRect(square, 6 * square.width() / 20, 6 * square.width() / 20);
    p.fillPath(tile, tokens.neutral16e);
    const double d = 0.65 * square.width();
    const QRectF globe(square.center().x() - d / 2, square.center().y() - d / 2, d, d);
    QPen pen(tokens.neutral69b, std::max(1.0, d / 12));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(globe);
    p.drawEllipse(globe.adjusted(d * 0.28, 0, -d * 0.28, 0));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
}

// The offsets are fixed numbers meant for a 24 by 24 square; other sizes need a scaled painter. At
// the origin the frame spans (2, 3) to (22, 21) and the stroke across it runs from (19, 1) to (5,
// 23).
void drawBrokenImage(QPainter &p, const QRectF &r, const QColor &color)
{
    QPen pen(color, 1.8);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF frame = r.adjusted(2, 3, -2, -3);
    p.drawRoundedRect(frame, 2, 2);
    QPolygonF hills;
    hills << QPointF(frame.left() + 2, frame.bottom() - 3) << QPointF(frame.left() + 7, frame.top() + 9)
          << QPointF(frame.left() + 11, frame.bottom() - 6) << QPointF(frame.left() + 14, frame.top() + 11)
          << QPointF(frame.right() - 2, frame.bottom() - 3);
    p.drawPolyline(hills);
    p.drawLine(QPointF(frame.right() - 3, frame.top() - 2), QPointF(frame.left() + 3, frame.bottom() + 2));
}

} // namespace

double InlineObjectPainter::deviceRatio()
{
    // Taking the sharpest screen means a picture need not be redrawn when its window moves to
    // another one. The upper limit of 4 equals the provider's clamp.
    double ratio = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return std::min(ratio, 4.0);
}

// Used for both measuring and painting; a different font in either place would make labels overrun
// or underfill their pill.
QFont InlineObjectPainter::chipFont()
{
    QFont font(u"InterDesktop"_s);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

QSizeF InlineObjectPainter::sourceChipSize(const QString &label)
{
    // The text width is rounded up so the last glyph keeps its room. A label 40.3 wide counts as
    // 41, giving 3 + 6 + 14 + 4 + 41 + 6 = 74.
    const double text = QFontMetricsF(chipFont()).horizontalAdvance(label);
    return {chipInset + kChipMarginX + kChipIcon + kChipGap + std::ceil(text) + kChipMarginX, chipHeight};
}

QImage InlineObjectPainter::paintSourceChip(const QString &label, const QImage &icon, double ratio, bool dark)
{
    const core::ColorTokens &tokens = core::ColorTokens::of(dark);
    const QSizeF size = sourceChipSize(label);
    QImage image = canvas(size, ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The inset on the left stays transparent and sets the chip apart from the word before it. At
    // height 18 the radius is 9, which makes the ends fully round.
    const QRectF pill(chipInset, 0, size.width() - chipInset, size.height());
    const double radius = std::min(20.0, pill.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(pill, radius, radius);
    p.fillPath(shape, tokens.neutral18f);

    const QRectF square(pill.left() + kChipMarginX, (size.height() - kChipIcon) / 2, kChipIcon, kChipIcon);
    if (icon.isNull()) {
        drawGlobe(p, square, tokens);
    } else {
        // Cropped to fill, clipped with corner radius 5.
        const QSizeF source = icon.size();
        // The larger scale fills the square and the surplus is cropped evenly. A 32 by 16 icon has
        // scales 0.4375 and 0.875; with 0.875 the crop is 16 by 16 source pixels, starting at x =
        // 8.
        const double scale = std::max(square.width() / source.width(), square.height() / source.height());
        const QSizeF shown(square.width() / scale, square.height() / scale);
        const QRectF crop((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2,
                          shown.width(), shown.height());
        QPainterPath clip;
        clip.addRoundedRect(square, 5, 5);
        p.save();
        p.setClipPath(clip);
        p.drawImage(square, icon, crop);
        p.restore();
    }

    p.setFont(chipFont());
    p.setPen(tokens.neutral75b);
    // Leaves exactly the rounded text width: in a chip 74 wide the icon ends at 23, the text
    // starts at 27 and 74 - 6 - 23 - 4 = 41 remain.
    const QRectF text(square.right() + kChipGap, 0, pill.right() - kChipMarginX - square.right() - kChipGap,
                      size.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    return image;
}

QSizeF InlineObjectPainter::inlineImageSize(const QSize &natural)
{
    // An image without a usable size gets the same box as a failed one, which also avoids dividing
    // by zero below.
    if (natural.width() <= 0 || natural.height() <= 0)
        return {inlineImageWidth, inlineImageMaxHeight};
    // The smaller scale makes both edges fit, and small images are enlarged: 90 by 40 doubles to a
    // height of 80. A 4000 by 10 strip would round to 0 and is kept at 1.
    const double scale =
        std::min(inlineImageWidth / natural.width(), inlineImageMaxHeight / natural.height());
    return {inlineImageWidth, std::max(1.0, std::round(natural.height() * scale))};
}

QImage InlineObjectPainter::paintInlineImage(const QImage &source, const QSizeF &box, double ratio)
{
    QImage image = canvas(box, ratio);
    if (source.isNull())
        return image;
    const double scale = std::min(box.width() / source.width(), box.height() / source.height());
    // Aligned to the left edge, centred vertically, clipped with corner radius 14.
    const QSizeF shown(source.width() * scale, source.height() * scale);
    // The clip follows the picture and not the box. A 400 by 800 image in a 180 by 160 box is
    // drawn 80 wide, with rounded corners of its own and 100 transparent units to its right.
    const QRectF target(0, (box.height() - shown.height()) / 2, shown.width(), shown.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, 14, 14);
    p.setClipPath(clip);
    p.drawImage(target, source);
    return image;
}

QImage InlineObjectPainter::paintImageLoading(const QSizeF &box, double ratio, bool dark)
{
    QImage image = canvas(box, ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), box), 14, 14);
    p.fillPath(shape, core::ColorTokens::of(dark).neutral14);
    return image;
}

QImage InlineObjectPainter::paintBrokenImageIcon(double edge, const QColor &color, double ratio)
{
    QImage image = canvas({edge, edge}, ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at 24 and scaled, so every size has the same strokes.
    p.scale(edge / 24, edge / 24);
    drawBrokenImage(p, QRectF(0, 0, 24, 24), color);
    return image;
}

QImage InlineObjectPainter::paintImageUnavailable(const QSizeF &box, double ratio, bool dark)
{
    // Starts from the loading tile, whose painter has already ended, so a second one may open on
    // the image. The stored ratio keeps coordinates logical.
    QImage image = paintImageLoading(box, ratio, dark);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor muted = core::ColorTokens::of(dark).neutral61;
    QFont font = p.font();
    font.setPixelSize(12);
    const double textHeight = QFontMetricsF(font).height();
    // Icon, gap and text are centred as one block: in a box 160 high with text 15 high, the top is
    // (160 - 45) / 2 = 57.5 and the text begins 30 lower, at 87.5.
    const double top = (box.height() - (24 + 6 + textHeight)) / 2;
    drawBrokenImage(p, QRectF(box.width() / 2 - 12, top, 24, 24), muted);
    p.setFont(font);
    p.setPen(muted);
    p.drawText(QRectF(0, top + 30, box.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
               u"Image unavailable"_s);
    return image;
}

} // namespace osvara::chat
