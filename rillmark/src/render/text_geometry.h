#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextDocument>
#include <memory>

class QQuickItem;

namespace rillmark {

// The layout of a rich-text Text item, rebuilt from its text, font, width, padding, wrapping, line
// height and horizontal alignment the way the item lays itself out, to map points to text positions and
// back while selecting; points and rectangles are in the item's coordinates, padding included. Made only
// for the blocks a selection touches.
class TextGeometry {
public:
    explicit TextGeometry(const QQuickItem &text);
    // Other rich text laid out as `like` lays out its own.
    TextGeometry(const QString &html, const QQuickItem &like);

    // Whether the item still shows what this geometry was built from.
    bool matches(const QQuickItem &text) const;
    int length() const;
    // The text position nearest to a point in the item's coordinates.
    int positionAt(QPointF point) const;
    // Rectangles covering the characters in [from, to), one per line, in the item's coordinates.
    QList<QRectF> rects(int from, int to) const;
    // The characters in [from, to) as plain text (paragraph breaks as line breaks).
    QString plainText(int from, int to) const;
    // The laid-out lines in order: the text position each begins at and its top.
    struct Line {
        int start = 0;
        qreal top = 0;
    };
    QList<Line> lines() const;
    // The height of the whole layout.
    qreal height() const;
    // The whole text as the layout holds it (line separators and pictures as their characters).
    QString rawText() const;

private:
    void layOut();

    QString _source;
    QFont _font;
    // The item's width, and the text's (inside the padding).
    qreal _itemWidth = 0;
    qreal _width = 0;
    // Where the text begins inside the item.
    QPointF _origin;
    qreal _lineHeight = 1;
    int _wrapMode = 0;
    int _alignment = 0;
    bool _designMetrics = true;
    std::unique_ptr<QTextDocument> _doc;
};

} // namespace rillmark
