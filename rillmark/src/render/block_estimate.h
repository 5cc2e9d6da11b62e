#pragma once

#include <QVariantMap>

namespace rillmark {

// What a block's view will measure before it is made: a guess from its built data (its text's
// length, its code lines, its table rows, its children), so a block far from what the view shows
// can stand as an empty box of about its height. The body's line pitch is fontPixelSize *
// lineHeight; a character is taken as about half the font size wide.
struct BlockEstimate {
    qreal width = 720;
    qreal fontPixelSize = 14;
    qreal lineHeight = 1.5;
    qreal spacing = 12; // between blocks of the view

    qreal heightOf(const QVariantMap &block) const;

private:
    qreal textHeight(qsizetype characters, qreal w, qreal pixelSize, qreal lineFactor) const;
    qreal childrenHeight(const QVariantList &children, qreal w, qreal gap) const;
    qreal heightIn(const QVariantMap &block, qreal w) const;
};

// The characters a block's rich text shows: its tags left out, each entity one character.
qsizetype visibleCharacters(const QString &html);

} // namespace rillmark
