/*
 * Works out a block's height by arithmetic on its data, with no layout. The public call starts at
 * the full width, and a formula is picked by the block's kind. Lists and quotes recurse into their
 * children at a narrower width, so nested text wraps into more lines. Nothing is stored between
 * calls.
 */
#include "render/block_estimate.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace rillmark {

namespace {

constexpr qreal kCharacterShare = 0.5; // a character's width as a share of the font size
constexpr qreal kCodeLine = 1.45 * 13; // a code line (monospace 13, line factor 1.45)
constexpr qreal kCodeChrome = 44 + 16; // the code panel's header and padding

} // namespace

qsizetype visibleCharacters(const QString &html)
{
    qsizetype count = 0;
    bool inTag = false;
    bool inEntity = false;
    for (const QChar c : html) {
        if (inTag) {
            inTag = c != u'>';
            continue;
        }
        if (c == u'<') {
            inTag = true;
            continue;
        }
        // An entity is counted at its "&", then its letters, digits, "#" and closing ";" are
        // skipped: "a &lt; b" gives 5. Another character ends the entity and is counted itself.
        if (inEntity) {
            inEntity = c.isLetterOrNumber() || c == u'#';
            if (inEntity || c == u';')
                continue;
        }
        if (c == u'&')
            inEntity = true;
        ++count;
    }
    return count;
}

qreal BlockEstimate::textHeight(qsizetype characters, qreal w, qreal pixelSize, qreal lineFactor) const
{
    // At width 720 and size 14 this is floor(720 / 7) = 102 characters, so 250 characters take 3
    // lines, 63 high at factor 1.5. The lower bounds keep a very narrow width from dividing by
    // zero.
    const qreal perLine =
        std::max<qreal>(1, std::floor(std::max<qreal>(w, 1) / (pixelSize * kCharacterShare)));
    const qreal lines = std::max<qreal>(1, std::ceil(qreal(characters) / perLine));
    return lines * pixelSize * lineFactor;
}

qreal BlockEstimate::childrenHeight(const QVariantList &children, qreal w, qreal gap) const
{
    qreal height = 0;
    for (const QVariant &child : children)
        height += heightIn(child.toMap(), w) + gap;
    // Each child added a gap, so the last one is taken off; without children that would give a
    // negative height.
    return children.isEmpty() ? 0 : height - gap;
}

qreal BlockEstimate::heightOf(const QVariantMap &block) const
{
    return heightIn(block, width);
}

qreal BlockEstimate::heightIn(const QVariantMap &block, qreal w) const
{
    const QString kind = block.value(u"kind"_s).toString();
    if (kind == u"paragraph")
        return textHeight(visibleCharacters(block.value(u"html"_s).toString()), w, fontPixelSize, lineHeight);
    if (kind == u"heading") {
        static constexpr qreal sizes[] = {28, 24, 20, 18, 16, 15};
        // A missing level reads as 0 and becomes 1, so the index stays inside the six sizes.
        const int level = std::clamp(block.value(u"level"_s).toInt(), 1, 6);
        return textHeight(visibleCharacters(block.value(u"html"_s).toString()), w, sizes[level - 1], 1.32);
    }
    if (kind == u"code") {
        const QString code = block.value(u"code"_s).toString();
        return kCodeChrome + qreal(code.count(u'\n') + 1) * kCodeLine;
    }
    if (kind == u"table") {
        const qsizetype rows = block.value(u"rows"_s).toList().size() + 1; // and the header
        return 40 + qreal(rows) * (fontPixelSize * lineHeight + 24);
    }
    if (kind == u"list") {
        qreal height = 0;
        const QVariantList items = block.value(u"items"_s).toList();
        // An item is at least one body line high, even without children: two empty items at the
        // defaults give 2 * (21 + 4) - 4 = 46.
        for (const QVariant &item : items)
            height += std::max(childrenHeight(item.toMap().value(u"children"_s).toList(), w - 30, 4),
                               fontPixelSize * lineHeight) +
                      4;
        return items.isEmpty() ? 0 : height - 4;
    }
    if (kind == u"quote")
        return childrenHeight(block.value(u"children"_s).toList(), w - 15, 8);
    if (kind == u"rule")
        return 9;
    if (kind == u"image" || kind == u"imageGroup")
        return 240;
    return 0;
}

} // namespace rillmark
