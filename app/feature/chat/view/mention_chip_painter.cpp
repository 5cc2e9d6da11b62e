/*
 * Measures and draws one agent chip as a picture with a transparent ground. size() decides the box
 * in logical pixels, and paint() builds an image of that box times the ratio, so the space the
 * document reserves and the picture it receives agree. Both measure with nameFont(); a font
 * changed in one place alone would cut names short or leave gaps.
 */
#include "feature/chat/view/mention_chip_painter.h"

#include "core/theme/color_tokens.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace osvara::chat {
namespace {

QFont nameFont()
{
    QFont font;
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

QSizeF MentionChipPainter::size(const QString &name)
{
    const double text = QFontMetricsF(nameFont()).horizontalAdvance(name);
    // A name 100 px wide gives 15 + 4 + 100 = 119, so a box of 123 by 20; one of 300 px is held at
    // 190, so the box is 194 wide.
    const double chip = std::min(maxWidth, logoSize + 4 + text);
    return {chip + 2 * sideSpace, height};
}

void MentionChipPainter::paintCube(QPainter &painter, const QRectF &box, const QColor &face)
{
    const double h = box.height();
    const QPointF top(box.center().x(), box.top());
    const QPointF left(box.left(), box.top() + h * 0.27);
    const QPointF right(box.right(), box.top() + h * 0.27);
    const QPointF middle(box.center().x(), box.top() + h * 0.54);
    const QPointF bottom(box.center().x(), box.bottom());
    const QPointF leftLow(box.left(), box.top() + h * 0.73);
    const QPointF rightLow(box.right(), box.top() + h * 0.73);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face.lighter(120));
    painter.drawPolygon(QPolygonF{top, right, middle, left});
    painter.setBrush(face);
    painter.drawPolygon(QPolygonF{left, middle, bottom, leftLow});
    painter.setBrush(face.darker(125));
    painter.drawPolygon(QPolygonF{middle, right, rightLow, bottom});
}

QImage MentionChipPainter::paint(const QString &name, const QImage &logo, double ratio, bool dark)
{
    const core::ColorTokens &tokens = core::ColorTokens::of(dark);
    const QSizeF box = size(name);
    QImage image((box * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the drawing below is in logical pixels: at ratio 2 a
    // 123 by 20 box is an image of 246 by 40.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF logoBox(sideSpace, (height - logoSize) / 2, logoSize, logoSize);
    if (logo.isNull()) {
        paintCube(painter, logoBox, tokens.violet77);
    } else {
        QPainterPath clip;
        clip.addRoundedRect(logoBox, 3.45, 3.45);
        painter.setClipPath(clip);
        const QImage filled = logo.scaled((logoBox.size() * ratio).toSize(), Qt::KeepAspectRatioByExpanding,
                                          Qt::SmoothTransformation);
        painter.drawImage(logoBox, filled);
        // The clip covers the logo box alone; left on, it would hide the name drawn next.
        painter.setClipping(false);
    }
    painter.setFont(nameFont());
    painter.setPen(tokens.blue81);
    // What is left for the name: 123 - 2 - 17 - 4 = 100 for the short name above, and 171 in a
    // full box, where a longer name ends in an ellipsis.
    const QRectF textBox(logoBox.right() + 4, 0, box.width() - sideSpace - logoBox.right() - 4, height);
    const QString shown = QFontMetricsF(nameFont()).elidedText(name, Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
    return image;
}

} // namespace osvara::chat
