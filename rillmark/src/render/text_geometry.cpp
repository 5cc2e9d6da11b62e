/*
 * Rebuilds a rich-text item's layout in a QTextDocument of its own and answers questions about
 * positions, lines and text from it. Both constructors copy the item's properties and then run
 * layOut() once; later changes to the item are not followed. Points and rectangles are shifted by
 * the padding origin, while text positions are the document's own, without its final block
 * separator.
 */
#include "render/text_geometry.h"

#include <QAbstractTextDocumentLayout>
#include <QQuickItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>

namespace rillmark {
namespace {

QTextOption::WrapMode wrapOf(int textWrapMode)
{
    // Text.NoWrap 0, WordWrap 1, WrapAnywhere 3, Wrap 4 (QTextOption's values).
    switch (textWrapMode) {
    case 1:
        return QTextOption::WordWrap;
    case 3:
        return QTextOption::WrapAnywhere;
    case 4:
        return QTextOption::WrapAtWordBoundaryOrAnywhere;
    default:
        return QTextOption::NoWrap;
    }
}

} // namespace

// The text is laid out inside the padding: an item 200 wide with 10 on either side gives a _width
// of 180, while _itemWidth keeps the 200 for matches().
TextGeometry::TextGeometry(const QQuickItem &text)
    : _source(text.property("text").toString()), _font(text.property("font").value<QFont>()),
      _itemWidth(text.width()),
      _width(text.width() - text.property("leftPadding").toReal() - text.property("rightPadding").toReal()),
      _origin(text.property("leftPadding").toReal(), text.property("topPadding").toReal()),
      _lineHeight(text.property("lineHeight").toReal()), _wrapMode(text.property("wrapMode").toInt()),
      _alignment(text.property("horizontalAlignment").toInt()),
      _designMetrics(text.property("renderType").toInt() != 1), // Text.NativeRendering
      _doc(std::make_unique<QTextDocument>())
{
    layOut();
}

// Only the style and width come from `like`. Its padding is left out, so the origin stays at (0,
// 0) and the text takes the item's whole width.
TextGeometry::TextGeometry(const QString &html, const QQuickItem &like)
    : _source(html), _font(like.property("font").value<QFont>()), _itemWidth(like.width()),
      _width(like.width()), _lineHeight(like.property("lineHeight").toReal()),
      _wrapMode(like.property("wrapMode").toInt()), _alignment(like.property("horizontalAlignment").toInt()),
      _designMetrics(like.property("renderType").toInt() != 1), _doc(std::make_unique<QTextDocument>())
{
    layOut();
}

void TextGeometry::layOut()
{
    // As the item lays out rich text: no document margin, its font, wrapping and alignment, its line
    // height on every block, its width when it wraps.
    _doc->setDocumentMargin(0);
    _doc->setDefaultFont(_font);
    QTextOption option;
    option.setWrapMode(wrapOf(_wrapMode));
    // A value of 0 leaves the option's default alignment in place.
    if (_alignment != 0)
        option.setAlignment(Qt::Alignment(_alignment));
    option.setUseDesignMetrics(_designMetrics);
    _doc->setDefaultTextOption(option);
    _doc->setHtml(_source);
    // A missing property reads as 0 and 1.0 changes nothing, so both are skipped. A factor of 1.5
    // becomes 150 percent. This has to follow setHtml(), as it formats the blocks that exist by
    // then.
    if (_lineHeight > 0 && !qFuzzyCompare(_lineHeight, 1.0)) {
        QTextCursor cursor(_doc.get());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(_lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        // Merging keeps what the HTML set on the blocks, such as their alignment; setting the
        // format would replace it.
        cursor.mergeBlockFormat(format);
    }
    // Without wrapping the text width stays unset, so lines keep their natural length.
    if (_wrapMode != 0)
        _doc->setTextWidth(_width);
}

bool TextGeometry::matches(const QQuickItem &text) const
{
    // qFuzzyCompare() works relative to the smaller value and is of no use near 0; adding 1 to
    // both sides lets two zero widths compare equal.
    return text.property("text").toString() == _source && qFuzzyCompare(text.width() + 1, _itemWidth + 1) &&
           text.property("font").value<QFont>() == _font &&
           text.property("horizontalAlignment").toInt() == _alignment;
}

int TextGeometry::length() const
{
    // characterCount() includes the last block's separator: "abc" counts 4 and has a length of 3.
    return std::max(0, _doc->characterCount() - 1);
}

int TextGeometry::positionAt(QPointF point) const
{
    // hitTest() takes document coordinates, so the padding comes off first. Its -1 for no hit
    // becomes 0 in the clamp.
    const int at = _doc->documentLayout()->hitTest(point - _origin, Qt::FuzzyHit);
    return std::clamp(at, 0, length());
}

QList<QRectF> TextGeometry::rects(int from, int to) const
{
    QList<QRectF> out;
    from = std::clamp(from, 0, length());
    to = std::clamp(to, 0, length());
    // An empty or reversed range has no rectangles.
    if (from >= to)
        return out;
    for (QTextBlock block = _doc->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        // Lines are placed relative to their block, so the block's corner and the padding are
        // added to them.
        const QPointF origin = _doc->documentLayout()->blockBoundingRect(block).topLeft() + _origin;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int s = std::max(from, lineStart), e = std::min(to, lineEnd);
            // Drops lines outside the range. A line with nothing selected on it stays if the range
            // runs on past it: an empty paragraph inside a selection shows as a narrow strip.
            if (s > e || (s == e && to <= lineEnd))
                continue;
            qreal x1 = line.cursorToX(s - block.position());
            qreal x2 = line.cursorToX(e - block.position());
            // A selection that runs on past the line's end covers a little of its end too.
            if (to > lineEnd)
                x2 = std::max(x2, line.naturalTextWidth() + 4);
            // In right-to-left text the later position lies further left.
            if (x2 < x1)
                std::swap(x1, x2);
            out << QRectF(origin.x() + x1, origin.y() + line.y(), std::max<qreal>(x2 - x1, 1), line.height());
        }
    }
    return out;
}

QList<TextGeometry::Line> TextGeometry::lines() const
{
    QList<Line> out;
    for (QTextBlock block = _doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const qreal top = _doc->documentLayout()->blockBoundingRect(block).top() + _origin.y();
        // A block without laid-out lines still gives one entry, at its own start and top.
        if (!layout || layout->lineCount() == 0) {
            out << Line{block.position(), top};
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i)
            out << Line{block.position() + layout->lineAt(i).textStart(), top + layout->lineAt(i).y()};
    }
    return out;
}

qreal TextGeometry::height() const
{
    // Padding is not counted, as the document knows nothing of the origin.
    return _doc->size().height();
}

QString TextGeometry::rawText() const
{
    QString text = _doc->toRawText();
    // The final separator goes, so that the string agrees with length().
    if (text.endsWith(QChar::ParagraphSeparator))
        text.chop(1);
    return text;
}

QString TextGeometry::plainText(int from, int to) const
{
    from = std::clamp(from, 0, length());
    to = std::clamp(to, 0, length());
    if (from >= to)
        return {};
    QTextCursor cursor(_doc.get());
    // The anchor stays at `from` while the cursor moves on to `to`, which selects the range.
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selection().toPlainText();
    // A picture in the line (a source chip, an inline image) copies as its alt text.
    if (text.contains(QChar::ObjectReplacementCharacter)) {
        QStringList alts;
        // The plain text holds only a placeholder for a picture, so the alt texts are read from
        // the document, in text order. charFormat() describes the character before the cursor,
        // hence p + 1.
        for (int p = from; p < to; ++p) {
            if (_doc->characterAt(p) != QChar::ObjectReplacementCharacter)
                continue;
            QTextCursor at(_doc.get());
            at.setPosition(p + 1);
            alts << at.charFormat().property(QTextFormat::ImageAltText).toString();
        }
        QString out;
        // The nth placeholder takes the nth alt text, and value() gives an empty string if there
        // are too few. Building a new string keeps inserted text from being scanned again.
        qsizetype next = 0;
        for (QChar c : std::as_const(text))
            if (c == QChar::ObjectReplacementCharacter)
                out += alts.value(next++);
            else
                out += c;
        text = out;
    }
    // Done after the alt texts are in, so that separators and hard spaces inside them are replaced
    // too.
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace rillmark
