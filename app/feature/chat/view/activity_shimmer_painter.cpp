/*
 * Paints one frame of the sweep for the current progress: either the text with a moving gradient
 * as its pen, or a translucent band across the item. The setters ignore values that change nothing
 * and otherwise ask for a repaint where the picture would differ, which paint() serves from the
 * stored fields. The elided line is kept with the width it was made for; a new text, font or width
 * sets that width to -1, which makes paint() build the line again.
 */
#include "feature/chat/view/activity_shimmer_painter.h"

#include "core/theme/color_tokens.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace osvara::chat {

ActivityShimmerPainter::ActivityShimmerPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ActivityShimmerPainter::setProgress(qreal progress)
{
    if (qFuzzyCompare(progress, _progress))
        return;
    // The old progress counts too: a step from 0.88 to 0.9 takes the band off the item, and
    // without one more repaint its last sliver would stay visible.
    const bool looksOther = !_text.isEmpty() || bandOnItem(progress) || bandOnItem(_progress);
    _progress = progress;
    emit progressChanged();
    if (looksOther)
        update();
}

bool ActivityShimmerPainter::bandOnItem(qreal progress)
{
    // The band (0.4 of the width) runs from one band before the left edge to one band past the
    // right: its right edge passes the left edge at 1/9 of the cycle, its left edge the right at 8/9.
    return progress > 1.0 / 9 && progress < 8.0 / 9;
}

void ActivityShimmerPainter::setDark(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged();
    update();
}

QColor ActivityShimmerPainter::highlight(bool dark)
{
    return core::ColorTokens::of(dark).veil10c;
}

QColor ActivityShimmerPainter::grey(bool dark)
{
    return core::ColorTokens::of(dark).neutral58c;
}

QColor ActivityShimmerPainter::peak(bool dark)
{
    return core::ColorTokens::of(dark).neutral100;
}

void ActivityShimmerPainter::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    _shownWidth = -1;
    emit textChanged();
    update();
}

void ActivityShimmerPainter::setFont(const QFont &font)
{
    if (font == _font)
        return;
    _font = font;
    _shownWidth = -1;
    emit textChanged();
    update();
}

QPair<qreal, qreal> ActivityShimmerPainter::gradientSpan(qreal progress, qreal width)
{
    // Maps -1..1 onto 0..width. For a width of 100, progress 0 gives -100 to 0, 0.5 gives 0 to 100
    // and 1 gives 100 to 200, so the text is plain grey at both ends and the cycle restarts
    // without a jump.
    const auto toPixels = [width](qreal n) { return (n + 1) / 2 * width; };
    return {toPixels(4 * progress - 3), toPixels(4 * progress - 1)};
}

QString ActivityShimmerPainter::shownText(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    // Once a head of the text is cut, the cut lies inside it, where the whole text is cut too.
    for (qsizetype n = 128;; n *= 4) {
        if (n >= text.size())
            return metrics.elidedText(text, Qt::ElideRight, width);
        // A cut between the halves of a surrogate pair would measure a broken character, so the
        // head takes in the second half as well.
        if (text.at(n - 1).isHighSurrogate())
            ++n;
        const QString head = text.left(n);
        QString shown = metrics.elidedText(head, Qt::ElideRight, width);
        // An uncut head means the line may hold more, so the next round tries about four times as
        // much.
        if (shown != head)
            return shown;
    }
}

void ActivityShimmerPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        _shownWidth = -1;
}

void ActivityShimmerPainter::paint(QPainter *painter)
{
    const qreal w = width();
    if (w <= 0 || height() <= 0)
        return;
    if (!_text.isEmpty()) {
        const QFontMetricsF metrics(_font);
        if (_shownWidth != w) {
            _shown = shownText(_text, _font, w);
            _shownWidth = w;
        }
        const QString &shown = _shown;
        // The sweep spans the drawn glyphs, not the item, so a short text in a wide item is lit at
        // the same pace.
        const qreal textWidth = std::min(w, metrics.horizontalAdvance(shown));
        const auto [from, to] = gradientSpan(_progress, textWidth);
        QLinearGradient gradient(from, 0, to, 0);
        gradient.setColorAt(0, grey(_dark));
        gradient.setColorAt(0.5, peak(_dark));
        gradient.setColorAt(1, grey(_dark));
        painter->setFont(_font);
        painter->setPen(QPen(QBrush(gradient), 1));
        painter->drawText(QRectF(0, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        return;
    }
    // The band is 40% of the width wide; it enters from the left and leaves to the right.
    const qreal band = w * 0.4;
    // With w = 100 the band is 40 wide and its centre runs from -40 through 50 to 140.
    const qreal centre = -band + _progress * (w + 2 * band);
    QLinearGradient gradient(centre - band / 2, 0, centre + band / 2, 0);
    const QColor middle = highlight(_dark);
    // The ends keep the highlight's colour with zero alpha, so only the opacity fades.
    QColor clear = middle;
    clear.setAlpha(0);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(0.5, middle);
    gradient.setColorAt(1, clear);
    painter->fillRect(QRectF(0, 0, w, height()), gradient);
}

} // namespace osvara::chat
