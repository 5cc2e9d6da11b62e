/*
 * Writes a message's parts into a text document, with a transparent image holding the place of
 * each mention, and reports where those images ended up. A new document or new parts queue one
 * rebuild(), which replaces the whole text and tags every image with its index in _parts. chips()
 * finds the images again by that tag and works out their positions from the layout on each call,
 * so nothing is cached. Signals from the layout are passed on as chipsChanged, which tells readers
 * to ask again.
 */
#include "feature/chat/view/user_mention_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// The slot's format property that holds the index of its part.
constexpr int partProperty = QTextFormat::UserProperty + 72;

QFont chipNameFont()
{
    QFont font;
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Either field is enough to make a part a mention; its text is then left out of the document.
bool isMention(const QVariantMap &part)
{
    return !part.value(u"packId"_s).toString().isEmpty() || !part.value(u"name"_s).toString().isEmpty();
}

} // namespace

double UserMentionDocument::chipWidth(const QString &name)
{
    // One pixel of slack: the view's text rounds its width up.
    const double text = std::ceil(QFontMetricsF(chipNameFont()).horizontalAdvance(name)) + 1;
    // A name measuring 60.3 is rounded up to 61, gets 1 of slack and 19 for logo and gap, which
    // makes 81. The limit takes over once the text needs more than 161.
    return std::min(chipMaxWidth, 15 + 4 + text);
}

void UserMentionDocument::setDocument(QQuickTextDocument *document)
{
    if (_document == document)
        return;
    _document = document;
    watchLayout();
    scheduleRebuild();
    emit documentChanged();
}

void UserMentionDocument::setParts(const QVariantList &parts)
{
    if (_parts == parts)
        return;
    _parts = parts;
    scheduleRebuild();
    emit partsChanged();
}

QTextDocument *UserMentionDocument::textDocument() const
{
    return _document ? _document->textDocument() : nullptr;
}

void UserMentionDocument::watchLayout()
{
    // The old connections go first, even when there is no new document, so a document no longer
    // shown cannot trigger chipsChanged.
    QObject::disconnect(_layoutSize);
    QObject::disconnect(_layoutUpdate);
    QTextDocument *doc = textDocument();
    if (!doc || !doc->documentLayout())
        return;
    // A new width wraps the lines again and moves the chips.
    _layoutSize = connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                          &UserMentionDocument::chipsChanged);
    _layoutUpdate = connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, this,
                            &UserMentionDocument::chipsChanged);
}

void UserMentionDocument::scheduleRebuild()
{
    // The edit sets up its own document as its item completes; the text goes in after that.
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so a change made by a listener during it queues another
            // one.
            _rebuildQueued = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

void UserMentionDocument::rebuild()
{
    QTextDocument *doc = textDocument();
    if (!doc)
        return;
    QTextCursor cursor(doc);
    // The edit block makes the layout see the removal and all insertions as one change, at
    // endEditBlock().
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    QTextBlockFormat block;
    block.setLineHeight(lineHeightPercent, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);
    const QTextCharFormat plain;
    for (int i = 0; i < _parts.size(); ++i) {
        const QVariantMap part = _parts.at(i).toMap();
        if (!isMention(part)) {
            // "a\n\nb" gives "a", "" and "b": two new blocks, the first left empty. The first
            // piece opens no block, so text after a mention continues on the mention's line.
            const QStringList lines = part.value(u"text"_s).toString().split(u'\n');
            for (int l = 0; l < lines.size(); ++l) {
                if (l > 0)
                    cursor.insertBlock(block, plain);
                if (!lines.at(l).isEmpty())
                    cursor.insertText(lines.at(l), plain);
            }
            continue;
        }
        // chipWidth() returns whole numbers, so the cast loses nothing: a chip of 81 gets a slot
        // of 85, with 2 free on either side.
        const QSize size(int(chipWidth(part.value(u"name"_s).toString()) + 2 * sideSpace), int(chipHeight));
        // The name carries only the width, as the height is fixed, so mentions of equal width
        // share one image.
        const QUrl name(u"osvara-mention-slot:"_s + QString::number(size.width()));
        if (!doc->resource(QTextDocument::ImageResource, name).isValid()) {
            QImage empty(size, QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            doc->addResource(QTextDocument::ImageResource, name, empty);
        }
        QTextImageFormat slot;
        slot.setName(name.toString());
        slot.setWidth(size.width());
        slot.setHeight(size.height());
        slot.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        // The index also makes the formats of neighbouring mentions differ, which keeps them in
        // separate fragments.
        slot.setProperty(partProperty, i);
        cursor.insertImage(slot);
        cursor.setCharFormat(plain);
    }
    cursor.endEditBlock();
    // Emitted here as well, so new parts reach readers even when the layout reports no new size.
    emit chipsChanged();
}

QVariantList UserMentionDocument::chips() const
{
    QVariantList out;
    QTextDocument *doc = textDocument();
    if (!doc || !doc->documentLayout())
        return out;
    auto *layout = doc->documentLayout();
    const double halfX = QFontMetricsF(doc->defaultFont()).xHeight() / 2;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVariant index = fragment.charFormat().property(partProperty);
            if (!fragment.charFormat().isImageFormat() || !index.isValid())
                continue;
            // _parts may already be newer than the document while a rebuild is queued; value()
            // gives an empty part for an index past its end.
            const QVariantMap part = _parts.value(index.toInt()).toMap();
            for (int c = 0; c < fragment.length(); ++c) {
                // The text layout counts positions from the start of its block, while a fragment
                // counts from the start of the document.
                const int at = fragment.position() + c - block.position();
                const QTextLine line = lines ? lines->lineForTextPosition(at) : QTextLine();
                if (!line.isValid())
                    continue;
                // The slot stands centred on the font's middle, as the layout placed it.
                const double ascent = (chipHeight + halfX) / 2;
                // With an x-height of 8, halfX is 4 and ascent is 12: the chip reaches 12 above
                // the baseline and 8 below. A baseline at 30 therefore gives a y of 18, the chip's
                // top edge.
                const double baseline = origin.y() + line.y() + line.ascent();
                out.append(QVariantMap{
                    {u"x"_s, origin.x() + line.cursorToX(at) + sideSpace},
                    {u"y"_s, baseline - ascent},
                    {u"width"_s, chipWidth(part.value(u"name"_s).toString())},
                    {u"name"_s, part.value(u"name"_s)},
                    {u"logoUrl"_s, part.value(u"logoUrl"_s)},
                    {u"packId"_s, part.value(u"packId"_s)},
                });
            }
        }
    }
    return out;
}

double UserMentionDocument::heightOfLines(int lines) const
{
    QTextDocument *doc = textDocument();
    if (!doc || !doc->documentLayout())
        return 0;
    auto *layout = doc->documentLayout();
    int seen = 0;
    double bottom = 0;
    // Lines are counted as wrapped, across blocks, so one long paragraph can use up the whole
    // count. For 0 lines the loop is skipped and only the document margin is returned.
    for (QTextBlock block = doc->begin(); block.isValid() && seen < lines; block = block.next()) {
        const QTextLayout *text = block.layout();
        const QRectF box = layout->blockBoundingRect(block);
        if (!text || text->lineCount() == 0) {
            // A block without laid-out lines still counts as one, with the height of its box.
            bottom = box.bottom();
            ++seen;
            continue;
        }
        for (int l = 0; l < text->lineCount() && seen < lines; ++l, ++seen) {
            const QTextLine line = text->lineAt(l);
            bottom = box.top() + line.y() + line.height() * lineHeightPercent / 100.0;
        }
    }
    return bottom + doc->documentMargin();
}

} // namespace osvara::chat
