/*
 * Sorts a message's attachments into display groups and works out the geometry of the tiles that
 * show them. Locators are first paired with their records, then the entries pass through one sort,
 * a split by media type and a move of the cover to the front. The size functions are plain
 * arithmetic on widths, ratios and counts, and keep no state. The aspect ratio cache does keep
 * state: one shared instance holds a list for eviction order and a hash for lookup, and both must
 * contain the same sources.
 */
#include "feature/chat/model/attachment_presentation.h"

#include "feature/chat/model/attachment_locator.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Both sides must be present and at least 1, so a zero or negative size takes the 16:9 fallback
// and callers can divide by the result.
qreal itemRatio(const std::optional<ChatAttachmentPayloadDto> &item)
{
    if (item && item->width && item->height && *item->width >= 1 && *item->height >= 1)
        return qreal(*item->width) / qreal(*item->height);
    return 16.0 / 9.0;
}

} // namespace

bool AttachmentEntry::isImage() const
{
    return isImageAttachment(source, item);
}

bool AttachmentEntry::isVideo() const
{
    return isVideoAttachment(source, item);
}

bool AttachmentEntry::isAudio() const
{
    return isAudioAttachment(source, item);
}

// The role is compared exactly, including case, and an entry without a record is not a cover.
bool AttachmentEntry::isCover() const
{
    return item && item->presentationRole && *item->presentationRole == u"cover"_s;
}

AttachmentPresentation AttachmentPresentation::from(const QStringList &locators,
                                                    const QList<ChatAttachmentPayloadDto> &items)
{
    QList<AttachmentEntry> entries;
    for (int i = 0; i < locators.size(); ++i) {
        const auto item = matchAttachmentItem(locators.at(i), items);
        // The loop index is stored as the order, which becomes the sort key when the record gives
        // no position.
        entries.append(AttachmentEntry{canonicalAttachmentLocator(locators.at(i), item), item, i});
    }
    return fromEntries(std::move(entries));
}

AttachmentPresentation AttachmentPresentation::fromEntries(QList<AttachmentEntry> entries)
{
    AttachmentPresentation p;
    p.entries = std::move(entries);
    // Positions and locator indexes share one scale. An entry without a position at index 0 and
    // one with position 0 at index 1 both get key 0, and the stable sort then keeps them in
    // locator order.
    const auto key = [](const AttachmentEntry &e) {
        return e.item && e.item->position ? *e.item->position : qint64(e.order);
    };
    std::stable_sort(p.entries.begin(), p.entries.end(),
                     [&](const AttachmentEntry &a, const AttachmentEntry &b) { return key(a) < key(b); });
    for (const AttachmentEntry &e : std::as_const(p.entries)) {
        // The visual test comes first, so each entry lands in exactly one list even if more than
        // one test would accept it.
        if (e.isImage() || e.isVideo())
            p.visualEntries.append(e);
        else if (e.isAudio())
            p.audioEntries.append(e);
        else
            p.fileEntries.append(e);
    }
    const auto cover = std::find_if(p.visualEntries.begin(), p.visualEntries.end(),
                                    [](const AttachmentEntry &e) { return e.isCover(); });
    // Rotating instead of swapping keeps the rest in order: [a, b, cover, c] becomes [cover, a, b,
    // c]. The full entries list holds its own copies and stays in sorted order.
    if (cover != p.visualEntries.end() && cover != p.visualEntries.begin())
        std::rotate(p.visualEntries.begin(), cover, cover + 1);
    return p;
}

namespace attachment_sizes {

qreal boundedAttachmentWidth(qreal maxWidth)
{
    // This must precede the clamp, because NaN has no order and std::clamp cannot bring it into
    // range.
    if (!std::isfinite(maxWidth))
        return maxStripWidth;
    return std::clamp<qreal>(maxWidth, 0, maxStripWidth);
}

qreal videoPosterHeight(const std::optional<ChatAttachmentPayloadDto> &item, qreal width)
{
    const qreal ratio = std::clamp(itemRatio(item), 0.8, 1.9);
    // At width 320 a 16:9 record gives 180, while a ratio of 0.8 gives 400 and is cut to 210.
    return std::clamp<qreal>(width / ratio, 148, 210);
}

qreal standardSingleImageHeight(qreal width)
{
    return std::clamp<qreal>(0.68 * width, 180, 220);
}

qreal boundedUserSingleImageHeight(qreal aspectRatio, qreal width)
{
    const qreal ratio = std::clamp<qreal>(aspectRatio, 0.8, 1.5);
    // At width 320 a ratio of 1.5 gives about 213, while a square picture gives 320 and is cut to
    // 224.
    return std::clamp<qreal>(width / ratio, 0, 224);
}

CornerRadii mediaBorderRadius(AttachmentLayout layout)
{
    switch (layout) {
    case AttachmentLayout::Standard:
        return {14, 14, 14, 14};
    case AttachmentLayout::UserStandalone:
        return {18, 18, 18, 18};
    case AttachmentLayout::UserCaptioned:
        return {18, 18, 0, 0};
    }
    return {};
}

QList<MosaicTile> mosaicTiles(int visualCount, qreal width)
{
    if (visualCount <= 0)
        return {};
    if (visualCount == 1)
        return {MosaicTile{0, 0, width, 188, {}}};
    const qreal inner = width - mosaicGap;
    if (visualCount == 2) {
        const qreal half = inner / 2;
        return {MosaicTile{0, 0, half, 156, {}}, MosaicTile{half + mosaicGap, 0, half, 156, {}}};
    }
    // One large tile stands on the left with two stacked on the right. Width 320 gives inner 316,
    // height 185.6, a large tile 208.56 wide, a right column of 107.44 and small tiles 90.8 high;
    // two small tiles plus the gap add up to the full height again.
    const qreal h = std::clamp<qreal>(0.58 * width, 168, 206);
    const qreal large = 0.66 * inner;
    const qreal right = inner - large;
    const qreal small = (h - mosaicGap) / 2;
    // Three entries have tiles of their own, so five entries put "+2" on the last tile.
    const QString overlay = visualCount > 3 ? u"+"_s + QString::number(visualCount - 3) : QString();
    return {MosaicTile{0, 0, large, h, {}}, MosaicTile{large + mosaicGap, 0, right, small, {}},
            MosaicTile{large + mosaicGap, small + mosaicGap, right, small, overlay}};
}

CornerRadii mosaicTileCorners(const MosaicTile &tile, QSizeF mosaic, CornerRadii outer)
{
    // Tile edges are sums of fractional widths: within half a pixel counts as on the edge.
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.5; };
    const bool left = near(tile.x, 0);
    const bool top = near(tile.y, 0);
    const bool right = near(tile.x + tile.width, mosaic.width());
    const bool bottom = near(tile.y + tile.height, mosaic.height());
    // A radius needs both adjoining edges on the outline: a lone tile gets all four, the large
    // tile of three only its two left ones.
    return {top && left ? outer.topLeft : 0, top && right ? outer.topRight : 0,
            bottom && left ? outer.bottomLeft : 0, bottom && right ? outer.bottomRight : 0};
}

QSizeF lightboxSize(const std::optional<ChatAttachmentPayloadDto> &item, QSizeF space, qreal verticalInsets,
                    bool fullscreen)
{
    if (fullscreen)
        return space;
    const qreal ratio = std::clamp(itemRatio(item), 0.8, 1.9);
    const qreal availableWidth = std::clamp<qreal>(space.width() - 24, 0, 720);
    // The upper bound is kept at 0 or more, because std::clamp needs its bounds in order even when
    // the space has a negative height.
    const qreal availableHeight =
        std::clamp<qreal>(space.height() - verticalInsets - 24, 0, std::max<qreal>(0, space.height()));
    // The tighter side decides. In a space of 800 x 600 without insets, 720 x 576 is available:
    // 16:9 is limited by width and gives 720 x 405, a ratio of 0.8 is limited by height and gives
    // 460.8 x 576.
    const qreal width = std::min(availableWidth, availableHeight * ratio);
    return {width, width / ratio};
}

int decodeWidth(qreal tileWidth, qreal devicePixelRatio)
{
    const qreal pixels = std::round(tileWidth * devicePixelRatio);
    // The check and the clamp both come before the conversion, since converting NaN or an
    // out-of-range value to int is undefined.
    if (!std::isfinite(pixels))
        return 4096;
    return int(std::clamp<qreal>(pixels, 1, 4096));
}

} // namespace attachment_sizes

AttachmentAspectRatioCache &AttachmentAspectRatioCache::shared()
{
    static AttachmentAspectRatioCache cache;
    return cache;
}

std::optional<qreal> AttachmentAspectRatioCache::ratioOf(const QString &source) const
{
    const auto it = _ratios.constFind(source);
    if (it == _ratios.constEnd())
        return std::nullopt;
    return *it;
}

bool AttachmentAspectRatioCache::update(const QString &source, qreal width, qreal height)
{
    // Written as negated comparisons so that NaN is turned away together with zero and negative
    // sizes.
    if (!(width > 0) || !(height > 0))
        return false;
    const qreal ratio = std::clamp<qreal>(width / height, 0.8, 1.5);
    const auto current = ratioOf(source);
    // An unknown source is measured against the default, so a 1200 x 900 picture is not stored and
    // ratioOf still returns nothing for it.
    if (std::abs(current.value_or(defaultRatio) - ratio) < 0.001)
        return false;
    if (!current) {
        // Only a new source can evict, and the oldest leaves the list and the hash together. A new
        // ratio for a known source keeps its place in the eviction order.
        if (_sources.size() >= attachment_sizes::aspectRatioCacheCapacity)
            _ratios.remove(_sources.takeFirst());
        _sources.append(source);
    }
    _ratios.insert(source, ratio);
    return true;
}

void AttachmentAspectRatioCache::clear()
{
    _sources.clear();
    _ratios.clear();
}

} // namespace osvara::chat
