/*
 * Works out how a strip of attachments is arranged and sized. Setting the attachments rebuilds the
 * presentation, which holds all entries and their visual, audio and file groups; width and layout
 * only affect sizes, so they leave it alone. The getters compute their results from these on each
 * read, and one changed() signal covers them all. Picture ratios are kept in a shared cache
 * outside the strip, so a size reported by one strip can also alter the height another one reads
 * later.
 */
#include "feature/chat/controller/attachment/attachment_strip_layout.h"

#include "feature/chat/model/attachment_locator.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace sizes = attachment_sizes;

namespace {

// Wrapping an entry marks the value valid, which rebuild() requires if the value is passed back
// in.
QVariantList valuesOf(const QList<AttachmentEntry> &entries)
{
    QVariantList out;
    out.reserve(entries.size());
    for (const AttachmentEntry &e : entries)
        out.append(QVariant::fromValue(AttachmentEntryValue(e)));
    return out;
}

} // namespace

QVariantList attachmentEntriesOf(const QStringList &locators, const QList<ChatAttachmentPayloadDto> &items)
{
    QVariantList out;
    // Each locator gives one entry, whether or not an item matches. Its position is stored with
    // it, so an entry still tells its place in the list after it has been put in a group.
    for (int i = 0; i < locators.size(); ++i) {
        const auto item = matchAttachmentItem(locators.at(i), items);
        out.append(QVariant::fromValue(AttachmentEntryValue(
            AttachmentEntry{canonicalAttachmentLocator(locators.at(i), item), item, i})));
    }
    return out;
}

AttachmentStripLayout::AttachmentStripLayout(QObject *parent) : QObject(parent) {}

void AttachmentStripLayout::setAttachments(const QVariantList &attachments)
{
    // There is no equality test: assigning the same list again still rebuilds and signals.
    _attachments = attachments;
    rebuild();
}

void AttachmentStripLayout::setMaxWidth(double width)
{
    if (width == _maxWidth)
        return;
    _maxWidth = width;
    emit changed();
}

StripLayout::Value AttachmentStripLayout::layout() const
{
    switch (_layout) {
    case AttachmentLayout::Standard:
        return StripLayout::Standard;
    case AttachmentLayout::UserStandalone:
        return StripLayout::UserStandalone;
    case AttachmentLayout::UserCaptioned:
        return StripLayout::UserCaptioned;
    }
    // Reached only by a value outside the enum, which reads as the standard layout.
    return StripLayout::Standard;
}

void AttachmentStripLayout::setLayout(StripLayout::Value layout)
{
    // Any value other than the two user layouts becomes the standard one.
    const AttachmentLayout next = layout == StripLayout::UserStandalone  ? AttachmentLayout::UserStandalone
                                  : layout == StripLayout::UserCaptioned ? AttachmentLayout::UserCaptioned
                                                                         : AttachmentLayout::Standard;
    if (next == _layout)
        return;
    _layout = next;
    emit changed();
}

void AttachmentStripLayout::rebuild()
{
    QList<AttachmentEntry> entries;
    for (const QVariant &v : std::as_const(_attachments)) {
        // Values of another type and default-made entries are skipped, so the strip may hold fewer
        // entries than the list it was given.
        if (v.canConvert<AttachmentEntryValue>()) {
            const auto value = v.value<AttachmentEntryValue>();
            if (value.isValid())
                entries.append(value.entry());
        }
    }
    _presentation = AttachmentPresentation::fromEntries(entries);
    emit changed();
}

StripArrangement::Value AttachmentStripLayout::arrangement() const
{
    // All kinds count together: one image and one file make a bundle, though each group has a
    // single entry.
    if (_presentation.entries.isEmpty())
        return StripArrangement::None;
    return _presentation.entries.size() == 1 ? StripArrangement::Single : StripArrangement::Bundle;
}

double AttachmentStripLayout::width() const
{
    return sizes::boundedAttachmentWidth(_maxWidth);
}

AttachmentEntryValue AttachmentStripLayout::single() const
{
    // Without exactly one entry the result is a default value, whose valid property is false.
    return _presentation.entries.size() == 1 ? AttachmentEntryValue(_presentation.entries.first())
                                             : AttachmentEntryValue();
}

double AttachmentStripLayout::singleHeight() const
{
    // A bundle has no single height; its parts are sized by the mosaic and the rows.
    if (_presentation.entries.size() != 1)
        return 0;
    const AttachmentEntry &e = _presentation.entries.first();
    if (e.isVideo())
        return sizes::videoPosterHeight(e.item, width());
    if (e.isAudio())
        return 52;
    if (e.isImage()) {
        // The standard layout ignores the picture's shape. The user layouts follow its ratio, so
        // their height can change once the picture's size is reported.
        if (_layout == AttachmentLayout::Standard)
            return sizes::standardSingleImageHeight(width());
        return adaptiveImageHeight(e.source, width());
    }
    return 62;
}

QVariantList AttachmentStripLayout::visualEntries() const
{
    return valuesOf(_presentation.visualEntries);
}

QVariantList AttachmentStripLayout::mosaicTiles() const
{
    QVariantList out;
    // Tile i shows visual entry i, so the helper must not give more tiles than there are entries;
    // it may give fewer.
    const auto tiles = sizes::mosaicTiles(int(_presentation.visualEntries.size()), width());
    // The first tile's height stands for the whole mosaic, which holds as long as that tile spans
    // it from top to bottom. The corner rounding is worked out against this size.
    const QSizeF mosaic(width(), tiles.isEmpty() ? 0 : tiles.first().height);
    const CornerRadii outer = sizes::mediaBorderRadius(_layout);
    for (int i = 0; i < tiles.size(); ++i) {
        const MosaicTile &t = tiles.at(i);
        const CornerRadii corners = sizes::mosaicTileCorners(t, mosaic, outer);
        out.append(QVariantMap{
            {u"topLeftRadius"_s, corners.topLeft},
            {u"topRightRadius"_s, corners.topRight},
            {u"bottomLeftRadius"_s, corners.bottomLeft},
            {u"bottomRightRadius"_s, corners.bottomRight},
            {u"index"_s, i},
            {u"x"_s, t.x},
            {u"y"_s, t.y},
            {u"width"_s, t.width},
            {u"height"_s, t.height},
            {u"overlayLabel"_s, t.overlayLabel},
            {u"entry"_s, QVariant::fromValue(AttachmentEntryValue(_presentation.visualEntries.at(i)))}});
    }
    return out;
}

double AttachmentStripLayout::mosaicHeight() const
{
    const auto tiles = sizes::mosaicTiles(int(_presentation.visualEntries.size()), width());
    // The same rule as in mosaicTiles(); change both together, or the space kept for the mosaic no
    // longer fits its tiles.
    return tiles.isEmpty() ? 0 : tiles.first().height;
}

bool AttachmentStripLayout::mosaicHasVideo() const
{
    return std::any_of(_presentation.visualEntries.begin(), _presentation.visualEntries.end(),
                       [](const AttachmentEntry &e) { return e.isVideo(); });
}

QVariantList AttachmentStripLayout::audioEntries() const
{
    return valuesOf(_presentation.audioEntries);
}

QVariantList AttachmentStripLayout::fileEntries() const
{
    return valuesOf(_presentation.fileEntries);
}

QVariantList AttachmentStripLayout::shownFileEntries() const
{
    // At most two files are shown as rows; this 2 must match the limit in viewAllText().
    return valuesOf(_presentation.fileEntries.mid(0, 2));
}

QString AttachmentStripLayout::viewAllText() const
{
    const qsizetype n = _presentation.fileEntries.size();
    // Five files give "View all 5 files" beside the two shown; with two or fewer every file is
    // already shown and the text is empty.
    return n > 2 ? u"View all "_s + QString::number(n) + u" files"_s : QString();
}

QStringList AttachmentStripLayout::visualSources() const
{
    QStringList out;
    // Holds every visual entry in tile order, including those without a tile, so a tile's index is
    // also its place in this list.
    for (const AttachmentEntry &e : _presentation.visualEntries)
        out << e.source;
    return out;
}

double AttachmentStripLayout::radiusTop() const
{
    // The left corner stands for the whole top edge, so this fits only layouts whose two top
    // corners are equal; radiusBottom() relies on the same for the bottom.
    return sizes::mediaBorderRadius(_layout).topLeft;
}

double AttachmentStripLayout::radiusBottom() const
{
    return sizes::mediaBorderRadius(_layout).bottomLeft;
}

double AttachmentStripLayout::adaptiveImageHeight(const QString &source, double w) const
{
    // Until a ratio is known for this source the default is used, so the strip has a height before
    // the picture loads.
    const qreal ratio = AttachmentAspectRatioCache::shared().ratioOf(source).value_or(
        AttachmentAspectRatioCache::defaultRatio);
    return sizes::boundedUserSingleImageHeight(ratio, w);
}

bool AttachmentStripLayout::reportImageSize(const QString &source, double w, double h)
{
    // An SVG's reported size is not recorded, so it never changes the strip's height from here.
    if (isSvgAttachment(source))
        return false;
    // When the cache reports no update there is no signal, which spares the bindings from reading
    // every size again.
    if (!AttachmentAspectRatioCache::shared().update(source, w, h))
        return false;
    emit changed();
    return true;
}

int AttachmentStripLayout::decodeWidth(double tileWidth, double devicePixelRatio) const
{
    return sizes::decodeWidth(tileWidth, devicePixelRatio);
}

} // namespace osvara::chat
